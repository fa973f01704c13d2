#include "platform/Registry.h"

#include <sstream>
#include <utility>
#include <vector>

namespace quarzel {

namespace {

int liveInstances = 0;

// The parts of a key path without empty ones, so that "\A\\B\" and "A\B"
// name the same key.
std::vector<std::string> PathParts(const std::string& path) {
  std::vector<std::string> parts;
  std::istringstream in(path);
  std::string part;
  while (std::getline(in, part, '\\')) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

std::string JoinedPath(const std::string& base, const std::string& relative) {
  std::string joined = base;
  for (const std::string& part : PathParts(relative)) {
    if (!joined.empty()) joined += '\\';
    joined += part;
  }
  return joined;
}

}  // namespace

TRegistry::TRegistry() : root_(HKEY_CURRENT_USER) { ++liveInstances; }

TRegistry::~TRegistry() {
  CloseKey();
  --liveInstances;
}

int TRegistry::LiveInstances() { return liveInstances; }

RegistryRoot TRegistry::RootKey() const { return root_; }

void TRegistry::SetRootKey(RegistryRoot root) {
  CloseKey();
  root_ = root;
}

bool TRegistry::OpenKey(const std::string& Key, bool /*CanCreate*/) {
  // The registry is only ever read: a key that does not exist is not opened,
  // whatever the caller allows. A failed open keeps the key open before.
  const bool fromRoot = !Key.empty() && Key.front() == '\\';
  const std::string path = JoinedPath(fromRoot || !openPath_ ? "" : *openPath_, Key);
  std::optional<RegistryKeyValues> values = CurrentMachine().RegistryKey(root_, path);
  if (!values) return false;
  openPath_ = path;
  values_ = std::move(values);
  return true;
}

void TRegistry::CloseKey() {
  openPath_.reset();
  values_.reset();
}

std::optional<RegistryValue> TRegistry::FindValue(const std::string& Name) const {
  // With no key open, values are read from the root key itself.
  const std::optional<RegistryKeyValues> rootValues =
      values_ ? std::nullopt : CurrentMachine().RegistryKey(root_, "");
  const std::optional<RegistryKeyValues>& values = values_ ? values_ : rootValues;
  if (!values) return std::nullopt;
  const auto found = values->find(Name);
  if (found == values->end()) return std::nullopt;
  return found->second;
}

std::string TRegistry::ReadString(const std::string& Name) {
  const std::optional<RegistryValue> value = FindValue(Name);
  if (!value) return "";
  if (value->type != REG_SZ && value->type != REG_EXPAND_SZ) {
    throw ERegistryException("Registry value '" + Name + "' is not a text");
  }
  return value->text;
}

int32_t TRegistry::ReadInteger(const std::string& Name) {
  const std::optional<RegistryValue> value = FindValue(Name);
  if (!value) throw ERegistryException("Registry value '" + Name + "' does not exist");
  if (value->type != REG_DWORD) {
    throw ERegistryException("Registry value '" + Name + "' is not an integer");
  }
  return static_cast<int32_t>(value->number);
}

}  // namespace quarzel
