// Prints the feature table the program names features by, one row a line:
// name, leaf and subleaf in hexadecimal, register, bit, separated by tabs.
// scripts/feature-names.py writes the schema's and the man page's lists of
// feature names from it, and checks them against it.
#include <cstdio>

#include "profile/Features.h"

int main() {
  for (const quarzel::FeatureRow& row : quarzel::FeatureTable()) {
    std::printf("%s\t%X\t%X\t%s\t%u\n", row.name, static_cast<unsigned>(row.leaf),
                static_cast<unsigned>(row.subleaf), quarzel::RegisterName(row.reg),
                static_cast<unsigned>(row.bit));
  }
  return 0;
}
