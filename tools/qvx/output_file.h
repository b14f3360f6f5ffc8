#pragma once
// The output of `qvx build`: a host file replaced whole or not at all.
//
// The bytes go to a temporary file beside the output, named OUT.XXXXXX and
// created exclusively (so nothing already there is touched), which is then
// renamed over the output. An output that exists keeps its mode; one that
// exists and is not a regular file (a folder, a link, a device, a FIFO) is
// refused. The temporary is removed on every failure, and on SIGINT, SIGTERM,
// SIGHUP or SIGXFSZ arriving while it exists; only an uncatchable end of the
// process (SIGKILL, a power cut) can leave it behind.

#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace qvx {

// What is at a host path, not following a final link: false with *exists
// false when nothing is there, false with *exists true when it cannot be
// looked at; true with its status in *st otherwise.
[[nodiscard]] bool LookAt(const std::string& path, struct stat* st, bool* exists);

// Replaces the host file at path (bytes, passed on as they are) with bytes.
// False with a one-line message in *error (the previous file then left as it
// was) when something other than a regular file is there, the temporary
// cannot be created, or writing, syncing or renaming fails.
[[nodiscard]] bool ReplaceOutput(const std::string& path, const std::vector<uint8_t>& bytes,
                                 std::string* error);

// The same with the bytes made while they are written: produce is called
// once with a sink that appends to the temporary (false when that write
// failed). When produce returns false the temporary is removed, the previous
// file is left as it was, and *error is set only if a write failed (produce
// reports its own failures).
[[nodiscard]] bool ReplaceOutputWith(
    const std::string& path,
    const std::function<bool(const std::function<bool(const void*, size_t)>& sink)>& produce,
    std::string* error);

}  // namespace qvx
