// The registry class: read-only access to the machine's registry tree.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include "platform/WinApi.h"

namespace quarzel {

constexpr RegistryRoot HKEY_CURRENT_USER = RegistryRoot::CurrentUser;
constexpr RegistryRoot HKEY_LOCAL_MACHINE = RegistryRoot::LocalMachine;
constexpr RegistryRoot HKEY_CURRENT_CONFIG = RegistryRoot::CurrentConfig;

class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TRegistry {
 public:
  TRegistry();  // root key HKEY_CURRENT_USER, no key open
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  RegistryRoot RootKey() const;
  // Closes any open key first.
  void SetRootKey(RegistryRoot root);
  // Opens an existing key; never creates one. A path with a leading backslash
  // starts at the root key, one without at the open key (or the root key).
  bool OpenKey(const std::string& Key, bool CanCreate);
  void CloseKey();
  // The text of a string value (plain or expandable); empty when missing.
  // Raises ERegistryException for a value of another type.
  std::string ReadString(const std::string& Name);
  // Raises ERegistryException when the value is missing or not an integer.
  int32_t ReadInteger(const std::string& Name);

  // Registry objects alive at this moment (every one is freed after use).
  static int LiveInstances();

 private:
  RegistryRoot root_;
  std::optional<std::string> openPath_;      // relative to root_
  std::optional<RegistryKeyValues> values_;  // of the open key

  std::optional<RegistryValue> FindValue(const std::string& Name) const;
};

}  // namespace quarzel
