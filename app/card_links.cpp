/*
 * Keeps a text record of the links a run makes in a device folder, and uses it to take out links
 * left by runs that have ended. The three public functions share one pattern: ReadRecord loads the
 * valid lines, the function changes that list, and WriteRecord puts the whole list back or deletes
 * the file. Nothing is cached between calls. RemoveStaleCardLinks belongs before this run's first
 * RecordCardLink, since it does not spare lines with the caller's own process id.
 */
#include "app/card_links.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/sys/file_system.h"

namespace {

struct CardLine {
  long pid = 0;
  std::string name;
  std::string target;
};

std::string RecordPath(const std::string& device) { return device + "/" + kCardRecordName; }

// The record's lines; malformed ones are dropped.
std::vector<CardLine> ReadRecord(const std::string& device) {
  std::vector<CardLine> lines;
  FILE* in = std::fopen(RecordPath(device).c_str(), "rb");
  if (!in) return lines;
  std::string text;
  char buffer[4096];
  size_t n = 0;
  // A record holds a few lines; anything past 64 KiB is no record of ours.
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0 && text.size() < 65536) {
    text.append(buffer, n);
  }
  std::fclose(in);
  std::istringstream stream(text);
  std::string line;
  while (std::getline(stream, line)) {
    const size_t tab1 = line.find('\t');
    // For "412 TAB Storage Card TAB /a" tab1 is 3 and tab2 is 16, so the name is the 12 characters
    // from 4 and the target starts at 17.
    const size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string::npos) continue;
    CardLine card;
    char* end = nullptr;
    card.pid = std::strtol(line.c_str(), &end, 10);
    // The number must reach exactly to the first tab, so "41x" is dropped. Zero and negative ids
    // must not get through, because kill would take them as process groups.
    if (end != line.c_str() + tab1 || card.pid <= 0) continue;
    card.name = line.substr(tab1 + 1, tab2 - tab1 - 1);
    card.target = line.substr(tab2 + 1);
    if (card.name.empty() || card.name.find('/') != std::string::npos || card.target.empty()) {
      continue;
    }
    lines.push_back(card);
  }
  return lines;
}

// Replaces the record with lines (removes it when there are none), through
// a temporary file renamed over it (OpenHostReplace). False when it could
// not; the previous record is then still whole.
bool WriteRecord(const std::string& device, const std::vector<CardLine>& lines) {
  const std::string path = RecordPath(device);
  if (lines.empty()) return unlink(path.c_str()) == 0 || errno == ENOENT;
  std::string text;
  for (const CardLine& card : lines) {
    text += std::to_string(card.pid) + "\t" + card.name + "\t" + card.target + "\n";
  }
  const std::unique_ptr<WriteFile> out = OpenHostReplace(path);
  return out && out->Write(text.data(), static_cast<int64_t>(text.size())) && out->Commit();
}

// Signal 0 sends nothing and only tests for the process; EPERM means it exists but belongs to
// another user.
bool Alive(long pid) { return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

}  // namespace

bool RecordCardLink(const std::string& device, const std::string& name, const std::string& target) {
  // A tab or line feed would split the line wrongly when read back, and a slash would let the name
  // point below or outside the device folder.
  if (name.find_first_of("\t\n/") != std::string::npos ||
      target.find_first_of("\t\n") != std::string::npos) {
    return false;
  }
  std::vector<CardLine> lines = ReadRecord(device);
  lines.push_back({static_cast<long>(getpid()), name, target});
  return WriteRecord(device, lines);
}

void ForgetCardLinks(const std::string& device) {
  if (device.empty()) return;
  std::vector<CardLine> lines = ReadRecord(device);
  std::vector<CardLine> kept;
  for (const CardLine& card : lines) {
    if (card.pid != static_cast<long>(getpid())) kept.push_back(card);
  }
  if (kept.size() != lines.size()) (void)WriteRecord(device, kept);
}

void RemoveStaleCardLinks(const std::string& device) {
  std::vector<CardLine> lines = ReadRecord(device);
  std::vector<CardLine> kept;
  for (const CardLine& card : lines) {
    // A line with our own id comes from an ended run whose id the system has given out again, so
    // it counts as stale.
    if (card.pid != static_cast<long>(getpid()) && Alive(card.pid)) {
      kept.push_back(card);
      continue;
    }
    const std::string link = device + "/" + card.name;
    struct stat st;
    char target[PATH_MAX + 1];
    if (lstat(link.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      // readlink adds no terminating NUL, so the string is built from the returned length.
      const ssize_t n = readlink(link.c_str(), target, PATH_MAX);
      if (n > 0 && card.target == std::string(target, static_cast<size_t>(n))) unlink(link.c_str());
    }
  }
  if (kept.size() != lines.size()) (void)WriteRecord(device, kept);
}
