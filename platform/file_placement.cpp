// Placing a file without replacing one: the order of the back end's two ways, written once for
// every platform.
#include "platform/file_moves.h"
#include "platform/files.h"
#include "platform/os_error.h"

namespace rukht {

Placement PlaceFileWithoutReplacing(const char *from, const char *to) {
    if (from == nullptr || to == nullptr) return Placement::Failed;
    MoveOutcome outcome = MoveFileNoReplace(from, to);
    if (outcome == MoveOutcome::Unsupported) {
        outcome = LinkFileNoReplace(from, to);
        // Placed once the second name is there; a first name that cannot go is only a second
        // copy of the same file, not lost records.
        if (outcome == MoveOutcome::Done) RemoveFile(from);
    }
    switch (outcome) {
    case MoveOutcome::Done: return Placement::Placed;
    case MoveOutcome::Exists: return Placement::Taken;
    default:
        NoteOsError(to);  // right after the call that failed
        return Placement::Failed;
    }
}

}  // namespace rukht
