// Upload jobs of settings files: the record's own choices read as the run will read them.
#include "cli/run_upload_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "settings/setting_values.h"
#include "console/text_format.h"
#include "console/translation.h"

namespace rukht::cli {
namespace {

int32_t LowestBit(int32_t value) { return value & -value; }

// The choice the run's normalisation takes from a value and the host's mask: the value's
// lowest bit that the mask allows, else the mask's lowest bit (a mask of 0 keeps the value).
// The upload presets offer every open mode, so the host's mask is the only one that narrows
// it. Anything unclear counts as overwriting: the job then needs --overwrite, never the other
// way round.
int32_t Chosen(int32_t value, int32_t mask) {
    const int32_t allowed = value & (mask != 0 ? mask : value);
    return LowestBit(allowed != 0 ? allowed : (mask != 0 ? mask : value));
}

bool IsFolder(const std::string &path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

RunUploadTarget::RunUploadTarget(ComSetting *setting, bool overwrite) : setting_(setting), placement_(options_) {
    const ComSetting &s = *setting;
    const int32_t fileType = LowestBit(s.filetype);
    if (LowestBit(s.direct) != kDirectionUpload || (fileType != kFileCsv && fileType != kFileXls)) return;
    const bool folder = LowestBit(s.foldfile) == kFileNameIsFolder;
    // A file name that is a folder is the library's to refuse: the dialog does not ask there.
    if (!folder && IsFolder(NativePath(s.filename))) return;
    guarded_ = true;
    options_.store = fileType == kFileXls ? Store::Workbook : Store::Csv;
    options_.overwrite = overwrite;
    options_.append = fileType == kFileCsv && s.csv.openmode == kCsvAppend &&
                      Chosen(s.csv.openmode, s.csv.openmode_perm) == kCsvAppend;
    if (folder) options_.folder = s.filename;
    else options_.file = s.filename;
}

bool RunUploadTarget::Prepare(std::string *error) {
    if (!guarded_) return true;
    const std::string named = NativePath(options_.file);
    if (!options_.file.empty() && !options_.overwrite && !options_.append && access(named.c_str(), F_OK) == 0) {
        *error = Format(_("%s exists and the job would replace it: --overwrite lets it; nothing was sent"), named);
        return false;
    }
    std::string folder, file;
    if (!placement_.Prepare(&folder, &file, error)) return false;
    const std::string place = file.empty() ? folder : folder.empty() ? file : folder + "/" + file;
    if (place.size() >= sizeof setting_->filename) {
        *error = Format(_("the staging place %s is too long for the settings' file name"), NativePath(place));
        placement_.Place(false, error);  // nothing written yet: the empty folder goes
        return false;
    }
    std::snprintf(setting_->filename, sizeof setting_->filename, "%s", place.c_str());
    return true;
}

bool RunUploadTarget::Place(bool complete, std::string *error) {
    return !guarded_ || placement_.Place(complete, error);
}

}  // namespace rukht::cli
