# IMGPICKER_INSTRUMENT selects one instrumented build:
#   sanitize  every target with AddressSanitizer and UndefinedBehaviorSanitizer, so the
#             whole test suite runs under them (gcc or clang);
#   fuzz      the library with libFuzzer coverage plus both sanitizers, and the fuzz
#             targets in tests/fuzz (clang only).
set_property(CACHE IMGPICKER_INSTRUMENT PROPERTY STRINGS "" sanitize fuzz)

set(_imgpicker_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)

if(IMGPICKER_INSTRUMENT STREQUAL "sanitize")
  add_compile_options(${_imgpicker_sanitizers})
  add_link_options(-fsanitize=address,undefined)
elseif(IMGPICKER_INSTRUMENT STREQUAL "fuzz")
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "IMGPICKER_INSTRUMENT=fuzz needs clang (CXX=clang++)")
  endif()
  # The benchmarks and the window test suite are of no use in a fuzzing build.
  set(IMGPICKER_BUILD_BENCH OFF)
  set(IMGPICKER_BUILD_TESTS OFF)
  add_compile_options(-fsanitize=fuzzer-no-link ${_imgpicker_sanitizers})
  add_link_options(-fsanitize=address,undefined)
elseif(NOT IMGPICKER_INSTRUMENT STREQUAL "")
  message(FATAL_ERROR "IMGPICKER_INSTRUMENT must be empty, sanitize or fuzz")
endif()
