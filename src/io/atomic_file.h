// Whole files written and read in one piece. A write goes to a temporary file in
// the target's folder, is flushed to the disk and then renamed over the target, so
// a full disk, an error or a kill leaves either the old file or the new one, never
// a mix. Reads refuse anything but a regular file of a bounded size, so a load
// cannot hang on a pipe or a device, nor swallow a huge file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace swarm {

// Replaces the file at path by contents (through a symbolic link: the file it names,
// written beside that file). The temporary is one of a few known names beside the
// target (".NAME.save00" ...), so a save never reads the folder and costs the same
// among 10^5 files as alone; one a killed save left behind is taken over by the next
// save of the same name. An empty string on success, else the
// reason ("No space left on device", "is a directory", ...); the old file, if
// any, is then untouched.
std::string WriteFileAtomically(const std::string& path, std::string_view contents);

// Removes the temporary at path (".NAME.XXXXXX", as WriteFileAtomically names them)
// when no save holds it any more: one a killed save left behind. A live save's, or a
// file that is not ours, stays. Whether it was removed.
bool RemoveIfStaleTemporary(const std::string& path);

// Reads the whole regular file at path into *contents. An empty string on
// success, else the reason: the system's, or that the path is a directory, is not
// a regular file, or holds more than maxBytes.
std::string ReadWholeFile(const std::string& path, int64_t maxBytes, std::string* contents);

}  // namespace swarm
