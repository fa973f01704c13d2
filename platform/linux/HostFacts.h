// Reading the Linux host's own files. Every reader takes the file's text or
// its path, and answers nullopt for a file that is missing, empty or not in
// the expected form: a value we cannot read is a missing value, never a
// guess.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <set>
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

// The main window's OS panel shows "<product name> Build <build>" in 229
// pixels (233 less its two bevels) of the forms' 11-pixel Helvetica (8
// points at 96 dpi); a display that scales the window scales both alike.
inline constexpr int kOsPanelTextPixels = 229;
inline constexpr int kOsPanelFontPixels = 11;

// The width of `text` in the OS panel's font, never less than the toolkit
// draws it: each printable ASCII character at its advance in Helvetica
// (what the toolkit measures for the font it asks for, Nimbus Sans or
// another with Helvetica's widths), rounded up to a whole pixel as hinting
// may; any other character three ems, the box of hex digits drawn for a
// character no font has.
int OsPanelTextWidth(std::string_view text);

// The build number of a kernel release: its version numbers without the
// suffix its builder appended ("6.1.0-18-amd64" gives "6.1.0"). A release
// that does not begin with a number is kept whole.
std::string KernelBuild(std::string_view release);

// The product name of the first readable os-release file of `paths`, in
// order: the first of NAME VERSION_ID, ID VERSION_ID, NAME, ID and
// PRETTY_NAME with which "<name> Build <build>" fits the OS panel, or when
// none does the first of them cut to fit; nullopt when the file names
// nothing.
std::optional<std::string> ProductName(std::initializer_list<std::string> paths,
                                       std::string_view build);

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
// The processors a kernel CPU list names, by number.
std::optional<std::set<uint32_t>> ProcessorsOfCpuList(std::string_view list);

}  // namespace quarzel
