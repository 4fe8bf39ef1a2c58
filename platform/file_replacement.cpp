// Replacing a whole file, written once for every platform over the back end's calls
// (platform/native_files.h): the new content goes into a new file beside the old one, which
// takes the old one's place only once all of it is written and on disk.
#include <atomic>
#include <string>

#include "platform/files.h"
#include "platform/native_files.h"

namespace rukht {
namespace {

using Producer = std::function<bool(ContentWriter &)>;

// Hands the produced bytes to the file; true when exactly `size` of them were written.
bool WriteProduced(NativeFile file, uint64_t size, const Producer &produce) {
    class NativeWriter : public ContentWriter {
      public:
        explicit NativeWriter(NativeFile file) : file_(file) {}
        bool Write(const void *data, size_t size) override {
            if (!WriteNative(file_, data, size)) return false;
            written_ += size;
            return true;
        }
        uint64_t written_ = 0;

      private:
        NativeFile file_;
    } writer(file);
    try {
        return produce(writer) && writer.written_ == size;
    } catch (...) {  // a producer that runs out of memory: the file is not replaced
        return false;
    }
}

// A new, empty file in the target's folder, under a short name that never depends on the
// target's: a target name near the system's limit still gets one.
NativeFile CreateFileBeside(const std::string &target, std::string *temp, NewFileOutcome *outcome) {
    static std::atomic<unsigned> counter{0};
    const std::string folder = NativeFolderOf(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temp = folder + ".rukht-" + std::to_string(ProcessNumber()) + "-" + std::to_string(++counter) + ".tmp";
        const NativeFile file = CreateNativeFile(*temp, outcome);
        if (*outcome != NewFileOutcome::NameTaken) return file;
    }
    *outcome = NewFileOutcome::Failed;
    return kNoNativeFile;
}

// A device or pipe named as the target: written as it is, there is nothing to replace.
bool WriteToDevice(const std::string &native, uint64_t size, const Producer &produce) {
    const NativeFile file = OpenNativeForWriting(native);
    if (file == kNoNativeFile) return false;
    const bool ok = WriteProduced(file, size, produce);
    return CloseNative(file) && ok;
}

// Overwrites an existing regular file in place, for a folder that takes no new file. The room
// for the new content is made first, so a full disk fails while the old content is still whole;
// after that only a failing device can leave the file part old, part new.
bool WriteInPlace(const std::string &native, uint64_t size, const Producer &produce) {
    const NativeFile file = OpenNativeForWriting(native);
    if (file == kNoNativeFile) return false;
    bool ok = ReserveNative(file, size) && WriteProduced(file, size, produce) && TruncateNative(file, size) &&
              SyncNative(file);
    return CloseNative(file) && ok;
}

}  // namespace

bool ReplaceFileContents(const char *path, const ByteSpan *parts, int count) {
    uint64_t size = 0;
    for (int i = 0; i < count; ++i) size += parts[i].size;
    return ReplaceFileContents(path, size, [&](ContentWriter &writer) {
        for (int i = 0; i < count; ++i)
            if (!writer.Write(parts[i].data, parts[i].size)) return false;
        return true;
    });
}

bool ReplaceFileContents(const char *path, uint64_t size, const Producer &produce) {
    ReplaceTarget target;
    if (path == nullptr || *path == '\0' || !InspectReplaceTarget(path, &target)) return false;
    using Kind = ReplaceTarget::Kind;
    if (target.kind == Kind::Folder) return false;
    if (target.kind == Kind::Device) return WriteToDevice(target.native, size, produce);
    const bool exists = target.kind == Kind::Regular;
    if (exists && !target.writable) return false;

    std::string temp;
    NewFileOutcome outcome;
    const NativeFile file = CreateFileBeside(target.native, &temp, &outcome);
    if (file == kNoNativeFile) {
        // Only a folder that refuses new files while the file itself may be written is a reason
        // to write in place; no inode, no space or any other failure keeps the old file as it is.
        return exists && outcome == NewFileOutcome::FolderRefuses && WriteInPlace(target.native, size, produce);
    }
    bool ok = (!exists || TakeNativePermissions(file, target.native)) && WriteProduced(file, size, produce) &&
              SyncNative(file);
    ok = CloseNative(file) && ok;
    ok = ok && RenameNativeOver(temp, target.native);
    if (!ok) RemoveNative(temp);
    return ok;
}

}  // namespace rukht
