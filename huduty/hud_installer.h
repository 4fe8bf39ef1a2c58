/*
 * Our program installer library (HUDUTY): loads .HEX programs into RAV1000 and VAZ2600
 * terminals. Loaded at run time by name; these are its entry points (standard calling
 * convention on Windows). The protocol towards the terminal is described in README.md.
 */
#ifndef HUD_INSTALLER_H
#define HUD_INSTALLER_H

#include <stdint.h>

#if defined(_WIN32)
#define HUD_CALL __stdcall
#define HUD_EXPORT __declspec(dllexport)
#else
#define HUD_CALL
#define HUD_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Results of the entry points. Hud_APInstall's 0, 1002/1003 and 2005 are what the library
   relies on; the others all mean "the install failed" and say why. */
#define HUD_OK 0
#define HUD_BAD_CONTEXT 1001   /* no open line for this context, or bad arguments */
#define HUD_SUSPENDED 1002     /* Hud_Suspend stopped the install */
#define HUD_SUSPENDED_ALT 1003 /* (not produced by this installer; callers treat it as 1002) */
#define HUD_BUSY 1004          /* another install runs on this context */
#define HUD_LINE_FAILED 2001   /* the line could not be opened, or failed while in use */
#define HUD_REFUSED 2003       /* the terminal cancelled the install (CAN) */
#define HUD_NAK_LIMIT 2004     /* a packet was refused (NAK) at every sending */
#define HUD_TIMEOUT 2005       /* no answer to a packet within the silence limit */
#define HUD_FILE_OPEN 3001     /* the program file cannot be opened or read */
#define HUD_BAD_HEX 3002       /* the program file is no valid Intel HEX file with data */
#define HUD_FILE_SIZE 3003     /* the size argument disagrees with the file, or it is too big */

/* Opens the line: context written (nonzero); port 1..8; reserved 0; openRecord holds seven
   values: baud rate, parity (0 none), stop bits (1), flow control (0 none), reserved (0),
   silence limit per packet in ms (3000), sendings per packet (3). 0 = line open. */
HUD_EXPORT int32_t HUD_CALL Hud_ComOpen(int32_t *context, int32_t port, int32_t reserved, const int32_t *openRecord);
/* Installs the program: terminalId is 3 characters, path the .HEX file (code page 932), size
   its size in bytes; flags is passed to the terminal in the start packet (1: start the
   program after the install); reserved 0. Returns only when the install has ended. */
HUD_EXPORT int32_t HUD_CALL Hud_APInstall(int32_t context, const char *terminalId, const char *path, int32_t size,
                                          int32_t flags, int32_t reserved);
/* Fills six values: state (0 idle, 1 starting, 2 sending, 3 ending, 4 done, 5 failed), blocks
   done, blocks in all, data bytes done, data bytes in all, percentage done (0..100). */
HUD_EXPORT int32_t HUD_CALL Hud_GetProcess(int32_t context, int32_t *progress);
/* Makes a running Hud_APInstall end with HUD_SUSPENDED at its next wait. */
HUD_EXPORT int32_t HUD_CALL Hud_Suspend(int32_t context);
HUD_EXPORT int32_t HUD_CALL Hud_ComClose(int32_t context);

/* Extra entry points of this implementation (looked up only when present). */

/* The device behind port 1..8 for later Hud_ComOpen calls; null or empty restores
   /dev/ttyS(n-1) on Linux, COMn on Windows. 0 = accepted, HUD_BAD_CONTEXT for a port outside 1..8. */
HUD_EXPORT int32_t HUD_CALL Hud_SetPortDevice(int32_t port, const char *path);
/* A step of the host's message pump, run at least every 20 ms while Hud_APInstall waits
   (the host's timers run inside it); null removes it. */
typedef void(HUD_CALL *HudPumpStep)(void);
HUD_EXPORT int32_t HUD_CALL Hud_SetMessagePump(HudPumpStep step);

#ifdef __cplusplus
}
#endif

#endif /* HUD_INSTALLER_H */
