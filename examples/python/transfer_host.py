#!/usr/bin/env python3
"""A small host program in Python (ctypes): uploads the terminal's data file into a CSV file,
or downloads a CSV file to the terminal.

    transfer_host.py upload DEVICE FOLDER
    transfer_host.py download DEVICE FILE [NAME]

The library is looked for as RUKHTCOM_LIBRARY if that is set (the full path of an installed
libRukHTCom.so.1, for example ~/opt/rukhtcom/lib/libRukHTCom.so.1), else by its usual name
(libRukHTCom.so.1 on the dynamic linker's path, RukHTCom.dll on Windows).
"""
import ctypes
import os
import sys

# Every text across the library is code page 932.
ENCODING = "cp932"


class ComSet(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int32) for name in
                ("port", "baud", "mode", "sendcod", "crctype", "protocol")]


class CsvSet(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int32) for name in
                ("withtitle", "withtitle_perm", "openmode", "openmode_perm",
                 "textsep", "textsep_perm", "textquote", "textquote_perm")]


class LibraryMissing(Exception):
    pass


def load_library():
    default = "RukHTCom.dll" if sys.platform == "win32" else "libRukHTCom.so.1"
    name = os.environ.get("RUKHTCOM_LIBRARY", default)
    try:
        if sys.platform == "win32":
            # Exported with the standard calling convention; the callback is cdecl.
            library = ctypes.WinDLL(name)
        else:
            library = ctypes.CDLL(name)
    except OSError as error:
        raise LibraryMissing(
            "cannot load %s (%s): set RUKHTCOM_LIBRARY to the library's full path, for example "
            "RUKHTCOM_LIBRARY=~/opt/rukhtcom/lib/libRukHTCom.so.1" % (name, error))
    text = ctypes.c_char_p
    i32 = ctypes.c_int32
    library.RukHTVersion.restype = text
    library.RukHTVersion.argtypes = []
    library.RukHTResultName.restype = text
    library.RukHTResultName.argtypes = [i32]
    library.RukHTSetPortDevice.restype = i32
    library.RukHTSetPortDevice.argtypes = [i32, text]
    library.RukHTStatusGet.restype = i32
    library.RukHTStatusGet.argtypes = [ctypes.c_char_p, ctypes.POINTER(i32),
                                       ctypes.POINTER(i32), ctypes.POINTER(i32)]
    library.RukHTUploadCsv.restype = i32
    library.RukHTUploadCsv.argtypes = [text, text, ctypes.POINTER(ComSet), ctypes.c_void_p,
                                       ctypes.POINTER(CsvSet)]
    library.RukHTDownloadCsv.restype = i32
    library.RukHTDownloadCsv.argtypes = [text, text, text, ctypes.POINTER(ComSet),
                                         ctypes.c_void_p, ctypes.POINTER(CsvSet)]
    library.RukHTLastOsError.restype = i32
    library.RukHTLastOsError.argtypes = [ctypes.c_char_p, i32]
    library.RukHTSetProgressCallback.restype = None
    library.RukHTSetProgressCallback.argtypes = [PROGRESS_CALLBACK]
    return library


PROGRESS_CALLBACK = ctypes.CFUNCTYPE(None, ctypes.c_char_p, ctypes.c_int32, ctypes.c_int32,
                                     ctypes.c_int32)


def show_progress(message, result, count, total):
    text = message.decode(ENCODING, errors="replace")
    sys.stderr.write("%s  [%d%s]\n" % (text, count, "" if total < 0 else " / %d" % total))


def main(argv):
    if len(argv) < 4 or argv[1] not in ("upload", "download"):
        sys.stderr.write(__doc__)
        return 2
    try:
        library = load_library()
    except LibraryMissing as problem:
        sys.stderr.write("transfer_host.py: %s\n" % problem)
        return 1
    # Relative names mean the folder the host was started in; the library would resolve them
    # against the host program's folder (the Python interpreter's), so they are made absolute.
    path = os.path.abspath(argv[3])
    if not os.path.exists(path):
        sys.stderr.write("transfer_host.py: %s: no such file or folder\n" % path)
        return 1
    device = argv[2].encode(ENCODING)
    if not library.RukHTSetPortDevice(1, device):
        sys.stderr.write("transfer_host.py: cannot use %s\n" % argv[2])
        return 1
    line = ComSet(port=1, baud=1, mode=1, sendcod=1, crctype=1, protocol=1)
    csv = CsvSet(withtitle=1, openmode=2, textsep=1, textquote=1)

    # Keep the callback object alive while the library may call it.
    callback = PROGRESS_CALLBACK(show_progress)
    library.RukHTSetProgressCallback(callback)
    try:
        if argv[1] == "upload":
            result = library.RukHTUploadCsv(path.encode(ENCODING), None, line, None, csv)
        else:
            title = (argv[4] if len(argv) > 4 else "MASTER").encode(ENCODING)
            result = library.RukHTDownloadCsv(title, None, path.encode(ENCODING), line,
                                              None, csv)
    finally:
        library.RukHTSetProgressCallback(PROGRESS_CALLBACK())

    count = ctypes.c_int32()
    library.RukHTStatusGet(None, None, ctypes.byref(count), None)
    name = library.RukHTResultName(result).decode()
    print("RukHTCom %s: %s, %d records" % (library.RukHTVersion().decode(), name, count.value))
    if result != 0:
        message = ctypes.create_string_buffer(1024)
        library.RukHTStatusGet(message, None, None, None)
        reason = ctypes.create_string_buffer(1024)
        detail = message.value.decode(ENCODING, errors="replace")
        if library.RukHTLastOsError(reason, len(reason)) != 0:
            detail += " (%s)" % reason.value.decode(ENCODING, errors="replace")
        sys.stderr.write("transfer_host.py: %s failed: %s\n" % (name, detail))
    return 0 if result == 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
