#pragma once
// Our stand-in for the device access library: libTarnlink.so simulates the
// devices of the scenario file named by RAVELIN_DEVICES (platform/scenario.h).
//
// What the simulated devices do:
// - dcDevices fills the device table with one entry per scenario device, in
//   file order, then one per HID interface of the HID port layer that no
//   scenario device names (the scenario's "hid" devices, or the machine's
//   hidraw interfaces without a scenario), with its path only; at most 127. A
//   device in its boot loader is listed under its boot-loader path instead.
// - Property writes (dcWriteProperty, dcWritePropertyForVDR, dcWriteStartTr,
//   dcWriteHFDData) answer 1 for a known device path and store the written
//   bytes per (device, index); other paths answer 0.
// - dcReadProperty puts the stored value (else the scenario's preset) from
//   byte 8 of the buffer, dcReadHFDData from byte 0; at most length bytes and
//   never past the buffer's end. Unknown paths leave the buffer as it is.
// - Reset(path, 1, 0) moves the device into its boot loader; dcDeviceExist
//   (u"Vid_258a&Pid_ff12", out) then answers 1 and writes the boot-loader path
//   (UTF-16LE, NUL-terminated, at most 249 code units) into the 500 bytes.
//   Reset(path, 2, 0) and UpdateVersion(path, 2, 17) answer 1 for a known path;
//   Reset(path, 2, ...) also forgets the device's written values, so reads
//   answer the scenario's presets again.
// - dcEraseRom(boot-loader path) answers 0 (erased) and clears the image;
//   dcWriteRom answers 1 per chunk that fits the 66,936-byte image at its
//   offset, once the device was erased in its boot loader (rvlsim_rom reads
//   the image back);
//   CheckRom(path, length, check) answers 1 when the 32-bit sum of the image
//   bytes 0..length-1 equals check, 0 when it differs and -1 when path is no
//   boot loader; FinishUpdateRom takes the device out of its boot loader.
// - dcNotifyDevice answers 1 for a known path; BootLoader and the entries
//   the engine never calls answer 0.
// - Block transfers: on a known device, a dcWriteStartTr with a length above
//   0 and an index other than 2 opens a transfer (its start record: index,
//   byte 0, length); each dcWriteHFDData while it is open appends the bytes it
//   wrote to the transfer's image; dcWriteStartTr with index 2 ends it. A
//   start record of length 0 (a command such as a final record) opens none;
//   a new start record leaves the open transfer unfinished. The newest 32
//   transfers of each device are kept.
//
// Journal: when RAVELIN_TARNLINK_JOURNAL names a file, each call appends one
// JSON line: {"entry":name,"path":text,"index":n,"length":n,"data":hex} with
// the fields that apply, plus "offset" (dcWriteRom), "check" (CheckRom),
// "mode"/"argument" (Reset, UpdateVersion), "id" (dcDeviceExist) and "value"
// (dcNotifyDevice). "data" is the lower-case hex of the bytes the call hands
// in: the first length bytes of a written buffer (at most 2048), the 4-byte
// notification record, the 80-byte usage filter. A dcWriteStartTr of length 0
// or less (an end or final record, whose "data" is empty) adds "firstByte",
// byte 0 of its buffer. The line of the call that
// ends a transfer adds "startIndex" and "startByte" (its start record) and
// "image", the whole image in hex. Every line also goes into the in-process
// call log below.
//
// The controls below are for tests in the same process; they are exported
// with the rvlsim_ prefix and never called by the program.
extern "C" {
// Re-reads the scenario and forgets stored writes, boot-loader states, the
// call log, failures and overlap counts. Returns the number of devices.
int rvlsim_reload(void);
// Makes the nth call of entry from now on fail (nth 1 = the next call), or
// every call when nth is 0. entry null clears every failure. A failing call
// is logged, answers 0 (dcEraseRom 1, CheckRom -1) and leaves buffers as they
// are.
void rvlsim_fail(const char* entry, int nth);
// Unplugs every device at the nth call from now on (nth 1 = the next call):
// that call and every later one fails as above, until the next reload; 0
// keeps the devices plugged in.
void rvlsim_unplug(int nth);
// With spins > 0 every call yields up to spins times (less once another call
// is seen running) so that unserialised callers overlap; counts the calls
// that began while another one ran. 0 switches it off. Resets the count.
void rvlsim_overlap_probe(int spins);
int rvlsim_overlaps(void);
// When on, the write entries overwrite the buffer they were handed with 0xEE
// after storing it, as a library using it for its own scratch space would.
void rvlsim_scribble(int on);
// The firmware image written through the boot-loader path (any letter case)
// since its last erase: copies at most size bytes of it into out and returns
// its length (the end of the furthest chunk written), or -1 when no device
// has that boot-loader path. The image stays after FinishUpdateRom.
int rvlsim_rom(const char16_t* bootPath, unsigned char* out, int size);
// The call log: number of lines, and line i copied NUL-terminated into out
// (at most size - 1 bytes); returns its full length or -1 for no such line.
int rvlsim_log_count(void);
int rvlsim_log_line(int i, char* out, int size);
void rvlsim_log_clear(void);
// The image of the newest transfer that the device at path (UTF-8, as the
// scenario writes it) took under the start record (index, byte 0), ended or
// not: its length, or -1 when there is none; at most size bytes go to out.
int rvlsim_transfer_image(const char* path, int index, int firstByte, unsigned char* out, int size);
}

typedef int (*rvlsim_reloadFn)(void);
typedef void (*rvlsim_failFn)(const char*, int);
typedef void (*rvlsim_unplugFn)(int);
typedef void (*rvlsim_overlap_probeFn)(int);
typedef int (*rvlsim_overlapsFn)(void);
typedef void (*rvlsim_scribbleFn)(int);
typedef int (*rvlsim_log_countFn)(void);
typedef int (*rvlsim_log_lineFn)(int, char*, int);
typedef void (*rvlsim_log_clearFn)(void);
typedef int (*rvlsim_transfer_imageFn)(const char*, int, int, unsigned char*, int);
typedef int (*rvlsim_romFn)(const char16_t*, unsigned char*, int);
