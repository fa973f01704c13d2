// The processor side of the host machine: CPUID, RDTSC and the flags
// experiments, in inline assembly for x86-64 and i386. On any other
// architecture the CPUID test answers no and nothing here is executed.
#include "platform/HostProcessor.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#endif

namespace quarzel {

#if defined(__x86_64__)

// On x86-64 the pushes below would land in the red zone under the stack
// pointer, where the compiler may keep locals: step over it first.

FlagsReadings HostProcessor::ToggleEflags(uint32_t mask) {
  uint64_t before = 0;
  uint64_t after = 0;
  __asm__ volatile(
      "add $-128, %%rsp\n\t"
      "pushfq\n\t"
      "popq %0\n\t"
      "movq %0, %1\n\t"
      "xorq %2, %1\n\t"
      "pushq %1\n\t"
      "popfq\n\t"
      "pushfq\n\t"
      "popq %1\n\t"
      "sub $-128, %%rsp\n\t"
      : "=&r"(before), "=&r"(after)
      : "r"(static_cast<uint64_t>(mask))
      : "cc", "memory");
  return {static_cast<uint32_t>(before), static_cast<uint32_t>(after)};
}

FlagsReadings HostProcessor::ToggleAlignmentCheck() {
  uint64_t before = 0;
  uint64_t after = 0;
  // While AC is set every access must be aligned: the stack is aligned to
  // 16 bytes and only 8-byte pushes and pops run until the flags are restored.
  __asm__ volatile(
      "movq %%rsp, %%r11\n\t"
      "add $-128, %%rsp\n\t"
      "andq $-16, %%rsp\n\t"
      "pushfq\n\t"
      "popq %0\n\t"
      "movq %0, %1\n\t"
      "xorq %2, %1\n\t"
      "pushq %1\n\t"
      "popfq\n\t"
      "pushfq\n\t"
      "popq %1\n\t"
      "pushq %0\n\t"
      "popfq\n\t"
      "movq %%r11, %%rsp\n\t"
      : "=&r"(before), "=&r"(after)
      : "r"(static_cast<uint64_t>(kAlignmentCheckFlag))
      : "r11", "cc", "memory");
  return {static_cast<uint32_t>(before), static_cast<uint32_t>(after)};
}

uint16_t HostProcessor::ProbeFlags16(uint16_t highBits) {
  uint16_t saved = 0;
  uint16_t readBack = 0;
  __asm__ volatile(
      "add $-128, %%rsp\n\t"
      "pushfw\n\t"
      "popw %0\n\t"
      "movw %0, %1\n\t"
      "andw $0x0FFF, %1\n\t"
      "orw %2, %1\n\t"
      "pushw %1\n\t"
      "popfw\n\t"
      "pushfw\n\t"
      "popw %1\n\t"
      "pushw %0\n\t"
      "popfw\n\t"
      "sub $-128, %%rsp\n\t"
      : "=&r"(saved), "=&r"(readBack)
      : "r"(static_cast<uint16_t>(highBits & 0xF000))
      : "cc", "memory");
  return readBack;
}

#elif defined(__i386__)

FlagsReadings HostProcessor::ToggleEflags(uint32_t mask) {
  uint32_t before = 0;
  uint32_t after = 0;
  __asm__ volatile(
      "pushfl\n\t"
      "popl %0\n\t"
      "movl %0, %1\n\t"
      "xorl %2, %1\n\t"
      "pushl %1\n\t"
      "popfl\n\t"
      "pushfl\n\t"
      "popl %1\n\t"
      : "=&r"(before), "=&r"(after)
      : "r"(mask)
      : "cc", "memory");
  return {before, after};
}

FlagsReadings HostProcessor::ToggleAlignmentCheck() {
  uint32_t before = 0;
  uint32_t after = 0;
  uint32_t savedStack = 0;
  // The stack pointer is aligned down to a multiple of 4 while AC may be set,
  // so that the pushes and pops cannot raise an alignment fault.
  __asm__ volatile(
      "movl %%esp, %2\n\t"
      "andl $-4, %%esp\n\t"
      "pushfl\n\t"
      "popl %0\n\t"
      "movl %0, %1\n\t"
      "xorl %3, %1\n\t"
      "pushl %1\n\t"
      "popfl\n\t"
      "pushfl\n\t"
      "popl %1\n\t"
      "pushl %0\n\t"
      "popfl\n\t"
      "movl %2, %%esp\n\t"
      : "=&r"(before), "=&r"(after), "=&r"(savedStack)
      : "i"(kAlignmentCheckFlag)
      : "cc", "memory");
  return {before, after};
}

uint16_t HostProcessor::ProbeFlags16(uint16_t highBits) {
  uint16_t saved = 0;
  uint16_t readBack = 0;
  __asm__ volatile(
      "pushfw\n\t"
      "popw %0\n\t"
      "movw %0, %1\n\t"
      "andw $0x0FFF, %1\n\t"
      "orw %2, %1\n\t"
      "pushw %1\n\t"
      "popfw\n\t"
      "pushfw\n\t"
      "popw %1\n\t"
      "pushw %0\n\t"
      "popfw\n\t"
      : "=&r"(saved), "=&r"(readBack)
      : "r"(static_cast<uint16_t>(highBits & 0xF000))
      : "cc", "memory");
  return readBack;
}

#else

// No x86 flags register. The readings are those of a processor without the
// ID flag but with everything older, so the CPUID test says no and the
// processor component classifies it in its newest class before CPUID.
FlagsReadings HostProcessor::ToggleEflags(uint32_t) { return {}; }
FlagsReadings HostProcessor::ToggleAlignmentCheck() { return {0, kAlignmentCheckFlag}; }
uint16_t HostProcessor::ProbeFlags16(uint16_t highBits) { return highBits & 0x7000; }

#endif

#if defined(__x86_64__) || defined(__i386__)

CpuidAnswer HostProcessor::Cpuid(uint32_t leaf, uint32_t subleaf) {
  CpuidAnswer answer;
  __cpuid_count(leaf, subleaf, answer.EAX, answer.EBX, answer.ECX, answer.EDX);
  return answer;
}

uint64_t HostProcessor::ReadTimeStampCounter() { return __rdtsc(); }

#else

CpuidAnswer HostProcessor::Cpuid(uint32_t, uint32_t) { return {}; }
uint64_t HostProcessor::ReadTimeStampCounter() { return 0; }

#endif

}  // namespace quarzel
