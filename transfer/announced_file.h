// The file the terminal announced in the running (or the last) upload, kept for whoever ran the
// transfer from a job (jobs/job_run.cpp reports it): whether the announcement came, and the
// name as it came, before its at sign. Every transfer starts with none.
#pragma once

namespace rukht {

constexpr int kAnnouncedNameSize = 256;

struct AnnouncedFile {
    bool announced;
    char name[kAnnouncedNameSize];  // code page 932, not reduced to a file name
};

const AnnouncedFile &LastAnnouncedFile();

// At the start of every transfer (BeginTransfer).
void ForgetAnnouncedFile();
// When the announcement has come: `name` is its text before the first at sign.
void NoteAnnouncedFile(const char *name);

}  // namespace rukht
