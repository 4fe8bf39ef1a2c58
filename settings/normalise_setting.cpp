// NormaliseSetting, stage by stage. Fields called the host's are read from the host's record;
// everything else is the working record's.
#include "settings/normalise_setting.h"

#include <cstring>

#include "settings/setting_presets.h"
#include "settings/text_field.h"

namespace rukht {
namespace {

int32_t Limit(int32_t value, int32_t low, int32_t high) { return value < low ? low : (value > high ? high : value); }

// 1 when both flags have bit 1, else 2.
int32_t EditFlag(int32_t preset, int32_t host) { return (preset & 1) && (host & 1) ? 1 : 2; }

// A choice paired with its mask in the preset row, the host's record and the working record.
#define RUKHT_RESTRICT(row, host, work, field, perm) \
    RestrictChoice((row).perm, (host).perm, (row).field, &(work).perm, &(work).field)

void StageWholeRecord(const ComSetting &host, ComSetting &work) {
    std::memcpy(&work, &host, sizeof work);
    TerminateTextFields(&work);  // what the dialogs show and the transfers read ends in its field
    work.filename_edit = (host.filename_edit & 1) ? 1 : 2;
    work.selcnt_edit = (host.selcnt_edit & 1) ? 1 : 2;
    work.selcnt = Limit(host.selcnt, 1, 30);
    if (host.httype_perm == 0) work.httype_perm = host.httype;
    if ((work.httype_perm & 7) == 0) work.httype_perm = 1;
    int32_t model = work.httype & work.httype_perm;
    work.httype = LowestSetBit(model != 0 ? model : work.httype_perm);
}

const ComSetting &TypeRowFor(const ComSetting &work) {
    const ComSetting *rows = TypePresets();
    for (int i = 0; i < kTypePresetRows; ++i)
        if (rows[i].httype & work.httype) return rows[i];
    return rows[0];
}

void StageLineSettings(const ComSetting &host, ComSetting &work) {
    const ComSetting &row = TypeRowFor(work);
    int32_t ComSet::*fields[] = {&ComSet::port,    &ComSet::baud,    &ComSet::mode,
                                 &ComSet::sendcod, &ComSet::crctype, &ComSet::protocol};
    for (int32_t ComSet::*f : fields)
        RestrictChoice(row.comset_perm.*f, host.comset_perm.*f, row.comset.*f, &(work.comset_perm.*f),
                       &(work.comset.*f));
    RUKHT_RESTRICT(row, host, work, direct, direct_perm);
}

bool MatchesModelAndDirection(const ComSetting &row, const ComSetting &work) {
    return (row.httype & work.httype) && (row.direct & work.direct);
}

// First row for model and direction, optionally also for the file type; null when none.
const ComSetting *FindTransferRow(const ComSetting &work, bool matchFileType) {
    const ComSetting *rows = TransferPresets();
    for (int i = 0; i < kTransferPresetRows; ++i)
        if (MatchesModelAndDirection(rows[i], work) && (!matchFileType || (rows[i].filetype & work.filetype)))
            return &rows[i];
    return nullptr;
}

void StageFileType(const ComSetting &host, ComSetting &work) {
    const ComSetting *found = FindTransferRow(work, false);
    const ComSetting &row = found ? *found : TransferPresets()[0];
    RUKHT_RESTRICT(row, host, work, filetype, filetype_perm);
}

void StageFileSettings(const ComSetting &host, ComSetting &work) {
    const ComSetting *found = FindTransferRow(work, true);
    if (!found) found = FindTransferRow(work, false);
    const ComSetting &row = found ? *found : TransferPresets()[0];

    work.ht_fname_edit = EditFlag(row.ht_fname_edit, host.ht_fname_edit);
    RUKHT_RESTRICT(row, host, work, foldfile, foldfile_perm);
    work.fileext_perm = host.fileext_perm & row.fileext_perm;
    if (work.fileext_perm == 0) work.fileext_perm = row.fileext_perm;

    RUKHT_RESTRICT(row.csv, host.csv, work.csv, withtitle, withtitle_perm);
    RUKHT_RESTRICT(row.csv, host.csv, work.csv, openmode, openmode_perm);
    RUKHT_RESTRICT(row.csv, host.csv, work.csv, textsep, textsep_perm);
    RUKHT_RESTRICT(row.csv, host.csv, work.csv, textquote, textquote_perm);
    RUKHT_RESTRICT(row.xls, host.xls, work.xls, xls_type, xls_type_perm);
    work.xls.tmplatename_edit = EditFlag(row.xls.tmplatename_edit, host.xls.tmplatename_edit);
    RUKHT_RESTRICT(row.xls, host.xls, work.xls, spsheet, spsheet_perm);
    RUKHT_RESTRICT(row.xls, host.xls, work.xls, shselect, shselect_perm);
    work.xls.shselectitem = Limit(host.xls.shselectitem, 1, 99);
    work.xls.titlerow = Limit(host.xls.titlerow, 0, 99);
    RUKHT_RESTRICT(row.mdb, host.mdb, work.mdb, mdb_type, mdb_type_perm);
    work.mdb.tablename_edit = EditFlag(row.mdb.tablename_edit, host.mdb.tablename_edit);
    work.dataitem_edit = EditFlag(row.dataitem_edit, host.dataitem_edit);
    RUKHT_RESTRICT(row, host, work, itemedit, itemedit_perm);
    RUKHT_RESTRICT(row.edittbl, host.edittbl, work.edittbl, nametype, nametype_perm);

    // Names matched against title texts need a title row.
    if (work.edittbl.nametype == 2 && work.xls.titlerow < 1) work.xls.titlerow = 1;
}

}  // namespace

void NormaliseSetting(int stage, const ComSetting *host, ComSetting *work) {
    if (host == nullptr || work == nullptr || stage < 0 || stage > 3) return;
    ComSetting hostCopy;  // the host's values as they were, even when both are one record
    std::memcpy(&hostCopy, host, sizeof hostCopy);
    if (stage <= 0) StageWholeRecord(hostCopy, *work);
    if (stage <= 1) StageLineSettings(hostCopy, *work);
    if (stage <= 2) StageFileType(hostCopy, *work);
    StageFileSettings(hostCopy, *work);
}

}  // namespace rukht
