// MergeSetting: the record the main dialog writes to a settings file and hands back to the
// host, its choices from the working record and its masks and edit flags from the host's.
#include "settings/merge_setting.h"

#include <cstring>

#include "settings/text_field.h"

namespace rukht {
namespace {

void TakeMasks(const ComSetting &m, ComSetting &out) {
    out.httype_perm = m.httype_perm;
    out.comset_perm = m.comset_perm;
    out.direct_perm = m.direct_perm;
    out.filetype_perm = m.filetype_perm;
    out.ht_fname_edit = m.ht_fname_edit;
    out.filename_edit = m.filename_edit;
    out.foldfile_perm = m.foldfile_perm;
    out.fileext_perm = m.fileext_perm;
    out.dataitem_edit = m.dataitem_edit;
    out.itemedit_perm = m.itemedit_perm;
    out.selcnt_edit = m.selcnt_edit;
    out.edittbl.nametype_perm = m.edittbl.nametype_perm;
    out.csv.withtitle_perm = m.csv.withtitle_perm;
    out.csv.openmode_perm = m.csv.openmode_perm;
    out.csv.textsep_perm = m.csv.textsep_perm;
    out.csv.textquote_perm = m.csv.textquote_perm;
    out.xls.xls_type_perm = m.xls.xls_type_perm;
    out.xls.tmplatename_edit = m.xls.tmplatename_edit;
    out.xls.spsheet_perm = m.xls.spsheet_perm;
    out.xls.shselect_perm = m.xls.shselect_perm;
    out.mdb.mdb_type_perm = m.mdb.mdb_type_perm;
    out.mdb.tablename_edit = m.mdb.tablename_edit;
}

}  // namespace

void MergeSetting(const ComSetting *values, const ComSetting *masks, ComSetting *merged) {
    if (values == nullptr || masks == nullptr || merged == nullptr) return;
    ComSetting out;
    std::memcpy(&out, values, sizeof out);
    TakeMasks(*masks, out);
    TerminateTextFields(&out);
    std::memcpy(merged, &out, sizeof out);
}

}  // namespace rukht
