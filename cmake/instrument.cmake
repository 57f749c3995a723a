# IMGPICKER_INSTRUMENT=sanitize builds every target with AddressSanitizer and
# UndefinedBehaviorSanitizer, so the whole test suite runs under them. Built with clang, the
# same build also carries libFuzzer's coverage and holds the fuzz targets of tests/fuzz: one
# instrumented build serves both scripts/sanitize and scripts/fuzz.
set_property(CACHE IMGPICKER_INSTRUMENT PROPERTY STRINGS "" sanitize)

set(IMGPICKER_FUZZ OFF)
if(IMGPICKER_INSTRUMENT STREQUAL "sanitize")
  # The sanitizers' usual optimisation level, which also builds much faster; reports
  # need line tables only.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer -O1 $<IF:$<CXX_COMPILER_ID:Clang>,-gline-tables-only,-g1>)
  add_link_options(-fsanitize=address,undefined)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options(-fsanitize=fuzzer-no-link)
    set(IMGPICKER_FUZZ ON)
  endif()
elseif(NOT IMGPICKER_INSTRUMENT STREQUAL "")
  message(FATAL_ERROR "IMGPICKER_INSTRUMENT must be empty or sanitize")
endif()
