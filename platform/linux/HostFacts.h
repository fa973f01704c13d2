// Reading the Linux host's own files. Every reader takes the file's text or
// its path, and answers nullopt for a file that is missing, empty or not in
// the expected form: a value we cannot read is a missing value, never a
// guess.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Machine.h"

namespace quarzel {

// The whole file; nullopt when it cannot be read.
std::optional<std::string> ReadHostFile(const std::string& path);

// `text`, or nullopt when it is empty.
std::optional<std::string> NonEmpty(std::string text);
// A file that holds one decimal number (/proc/sys/vm/mmap_min_addr).
std::optional<uint64_t> DecimalFileValue(std::string_view text);

// A variable of an os-release file, unquoted as the shell would; nullopt when
// missing, empty or quoted in a way the shell would not accept.
std::optional<std::string> OsReleaseValue(std::string_view text, std::string_view name);
// PRETTY_NAME of the first readable file of `paths`, in order.
std::optional<std::string> PrettyName(std::initializer_list<std::string> paths);

// The first processor's `field` in /proc/cpuinfo text; nullopt when missing or empty.
std::optional<std::string> CpuinfoValue(std::string_view text, std::string_view field);
// "cpu MHz" of /proc/cpuinfo, rounded to whole MHz.
std::optional<uint32_t> CpuinfoMegahertz(std::string_view text);
// A cpufreq frequency file (kHz), in whole MHz.
std::optional<uint32_t> CpufreqMegahertz(std::string_view text);
// The processor's nominal clock: cpufreq's maximum, else /proc/cpuinfo's figure.
std::optional<uint32_t> ProcessorMegahertz(const std::string& cpufreqMaxPath,
                                           const std::string& cpuinfoPath);

// A "Name:  1234 kB" line of /proc/meminfo or /proc/<pid>/status, in bytes.
std::optional<uint64_t> KilobyteField(std::string_view text, std::string_view field);

// "6.1.0-18-amd64" gives 6.1 build 0 on the NT platform; the kernel has no
// service packs, so the service-pack text stays empty.
std::optional<VersionFacts> VersionFromKernelRelease(std::string_view release);

// The full name of a passwd GECOS field (its first comma-separated part);
// empty when none is recorded.
std::string FullNameFromGecos(std::string_view gecos);

// A kernel CPU list such as "0-3,6" as a mask of the processors below 32.
std::optional<uint32_t> ProcessorMaskFromCpuList(std::string_view list);
// How many processors a kernel CPU list names.
std::optional<uint64_t> ProcessorCountFromCpuList(std::string_view list);

}  // namespace quarzel
