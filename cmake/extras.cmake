# Instrumented builds, the install layout and the checks that need either.
# Included from the top-level CMakeLists.txt before the program's own folders.
include(${CMAKE_CURRENT_LIST_DIR}/instrument.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/install.cmake)

if(IMGPICKER_INSTRUMENT STREQUAL "fuzz")
  add_subdirectory(tests/fuzz)
endif()
if(IMGPICKER_BUILD_TESTS)
  # The top level enables testing only after this file is read.
  enable_testing()
  add_subdirectory(tests/install)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
