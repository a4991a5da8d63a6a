#include "history/store_text.h"

namespace {

constexpr char kMask[] = "***";

// Replaces the value after every `key` (up to `end` characters or a space)
// with the mask.
void MaskAfter(std::string& text, const std::string& key, const char* ends) {
  for (std::size_t at = text.find(key); at != std::string::npos;
       at = text.find(key, at + 1)) {
    // Only a whole word: at the start or after a separator.
    if (at > 0 && text[at - 1] != ' ' && text[at - 1] != '?' &&
        text[at - 1] != '&') {
      continue;
    }
    const std::size_t from = at + key.size();
    std::size_t to = from;
    if (to < text.size() && text[to] == '\'') {
      // A quoted value: up to the closing quote.
      to = text.find('\'', to + 1);
      to = to == std::string::npos ? text.size() : to + 1;
    } else {
      to = text.find_first_of(ends, from);
      if (to == std::string::npos) to = text.size();
    }
    text.replace(from, to - from, kMask);
  }
}

}  // namespace

std::string DefaultDriveName(const Session& session) {
  return session.machine.host.value_or("unknown machine") + ":" +
         session.machine.device.value_or(
             session.machine.fileSystemId.value_or(session.directory));
}

std::string MachineKey(const MachineDescription& machine) {
  if (machine.machineId) return *machine.machineId;
  return "host:" + machine.host.value_or("");
}

std::string FileSystemText(const std::string& fileSystem,
                           const std::string& device,
                           const std::string& model) {
  std::string text = fileSystem;
  if (!device.empty()) text += (text.empty() ? "" : " on ") + device;
  if (!model.empty()) text += " (" + model + ")";
  return text;
}

std::string MaskPassword(const std::string& location) {
  std::string text = location;
  for (const char* scheme : {"postgresql://", "postgres://"}) {
    if (text.rfind(scheme, 0) != 0) continue;
    // scheme://user:password@host...: the userinfo ends at the last '@'
    // before the path.
    const std::size_t start = std::string(scheme).size();
    const std::size_t path = text.find_first_of("/?", start);
    const std::size_t at = text.rfind('@', path);
    if (at != std::string::npos && at >= start) {
      const std::size_t colon = text.find(':', start);
      if (colon != std::string::npos && colon < at) {
        text.replace(colon + 1, at - colon - 1, kMask);
      }
    }
    MaskAfter(text, "password=", "&");
    return text;
  }
  MaskAfter(text, "password=", " ");
  return text;
}
