# The program's version record, kept in this one place. The Linux program
# carries it in a section of its own (VersionResource.cpp.in); the Windows
# program's version resource is made from the same variables. It is read
# before project(), which takes its version from here, and by
# scripts/release.sh, which names the release after it.

# The version, four numbers.
set(QUARZEL_VERSION 0.0.0.54)

# The fixed part: file and product version as four numbers, and its flags.
set(QUARZEL_FIXED_FILE_VERSION "${QUARZEL_VERSION}")
set(QUARZEL_FIXED_PRODUCT_VERSION "${QUARZEL_VERSION}")
set(QUARZEL_PRERELEASE ON)

# The string table is Danish (0406) in code page 1252 (04E4).
set(QUARZEL_VERSION_LANGUAGE "0406")
set(QUARZEL_VERSION_CODEPAGE "04E4")

# Its entries, in the order a version dialog lists them; the empty ones are
# kept, empty.
set(QUARZEL_PRODUCT "Quarzel")
set(QUARZEL_PRODUCT_VERSION "1.0.0.0")
set(QUARZEL_VERSION_STRINGS
  "CompanyName="
  "FileDescription="
  "FileVersion=${QUARZEL_VERSION}"
  "InternalName="
  "LegalCopyright=Copyright (C) the Quarzel authors"
  "LegalTrademarks="
  "OriginalFilename="
  "ProductName=${QUARZEL_PRODUCT}"
  "ProductVersion=${QUARZEL_PRODUCT_VERSION}"
  "Comments=")

# The record as NUL-separated "name=value" texts, for a C++ string literal.
if(QUARZEL_PRERELEASE)
  set(flags "PreRelease")
else()
  set(flags "")
endif()
set(QUARZEL_VERSION_RECORD
  "FixedFileVersion=${QUARZEL_FIXED_FILE_VERSION}"
  "FixedProductVersion=${QUARZEL_FIXED_PRODUCT_VERSION}"
  "FixedFlags=${flags}"
  "StringFileInfo=${QUARZEL_VERSION_LANGUAGE}${QUARZEL_VERSION_CODEPAGE}"
  ${QUARZEL_VERSION_STRINGS})
list(JOIN QUARZEL_VERSION_RECORD "\\0\"\n    \"" QUARZEL_VERSION_LITERAL)
set(QUARZEL_VERSION_LITERAL "\"${QUARZEL_VERSION_LITERAL}\"")
unset(flags)

# The same record for the Windows resource compiler: the fixed versions with
# commas, and one VALUE line per string table entry.
string(REPLACE "." "," QUARZEL_FIXED_FILE_VERSION_RC "${QUARZEL_FIXED_FILE_VERSION}")
string(REPLACE "." "," QUARZEL_FIXED_PRODUCT_VERSION_RC "${QUARZEL_FIXED_PRODUCT_VERSION}")
if(QUARZEL_PRERELEASE)
  set(QUARZEL_FIXED_FLAGS_RC "0x2L")  # VS_FF_PRERELEASE
else()
  set(QUARZEL_FIXED_FLAGS_RC "0x0L")
endif()
set(QUARZEL_VERSION_VALUES_RC "")
foreach(entry IN LISTS QUARZEL_VERSION_STRINGS)
  string(FIND "${entry}" "=" at)
  string(SUBSTRING "${entry}" 0 ${at} name)
  math(EXPR at "${at} + 1")
  string(SUBSTRING "${entry}" ${at} -1 value)
  string(APPEND QUARZEL_VERSION_VALUES_RC "      VALUE \"${name}\", \"${value}\"\n")
endforeach()
math(EXPR QUARZEL_VERSION_CODEPAGE_RC "0x${QUARZEL_VERSION_CODEPAGE}")
unset(at)
unset(name)
unset(value)
