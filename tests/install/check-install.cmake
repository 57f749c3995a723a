# cmake -DBUILD_DIR=... -DPREFIX=... -DAPP_ID=... -P check-install.cmake
# Fails on the first missing file, invalid metadata or icon of the wrong size.
cmake_minimum_required(VERSION 3.22)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${out}")
  endif()
  # Validators report problems they do not count as errors on stdout; show them.
  if(out)
    message(STATUS "${out}")
  endif()
endfunction()

function(need_tool var name)
  find_program(${var} ${name})
  if(NOT ${var})
    message(FATAL_ERROR "${name} is not installed")
  endif()
endfunction()

function(expect_file path)
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endfunction()

# A stale prefix could hide a file the install no longer puts there.
file(REMOVE_RECURSE "${PREFIX}")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}")

set(desktop share/applications/${APP_ID}.desktop)
set(metainfo share/metainfo/${APP_ID}.metainfo.xml)
set(hicolor share/icons/hicolor)
expect_file(bin/imgpicker)
expect_file(${desktop})
expect_file(${metainfo})
expect_file(${hicolor}/scalable/apps/${APP_ID}.svg)
expect_file(share/man/man1/imgpicker.1.gz)
expect_file(share/man/de/man1/imgpicker.1.gz)
expect_file(share/doc/imgpicker/copyright)

foreach(size 16 32 48)
  set(icon ${hicolor}/${size}x${size}/apps/${APP_ID}.png)
  expect_file(${icon})
  # The PNG header holds width and height as big-endian words from byte 16 on.
  file(READ "${PREFIX}/${icon}" header HEX OFFSET 16 LIMIT 8)
  math(EXPR expected "${size}" OUTPUT_FORMAT HEXADECIMAL)
  string(SUBSTRING "${expected}" 2 -1 expected)
  string(LENGTH "${expected}" digits)
  math(EXPR padding "8 - ${digits}")
  string(REPEAT "0" ${padding} zeros)
  string(TOLOWER "${zeros}${expected}${zeros}${expected}" expected)
  if(NOT header STREQUAL expected)
    message(FATAL_ERROR "${icon} is not ${size}x${size} (header ${header})")
  endif()
endforeach()

file(STRINGS "${PREFIX}/${desktop}" entry)
foreach(line IN ITEMS "Icon=${APP_ID}" "Exec=imgpicker %f" "Name=Tintora Picker")
  if(NOT line IN_LIST entry)
    message(FATAL_ERROR "${desktop} lacks the line ${line}")
  endif()
endforeach()

file(READ "${PREFIX}/${metainfo}" component)
foreach(text IN ITEMS "<id>${APP_ID}</id>"
                      "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>")
  string(FIND "${component}" "${text}" at)
  if(at LESS 0)
    message(FATAL_ERROR "${metainfo} lacks ${text}")
  endif()
endforeach()

need_tool(DESKTOP_FILE_VALIDATE desktop-file-validate)
need_tool(APPSTREAMCLI appstreamcli)
run(${DESKTOP_FILE_VALIDATE} "${PREFIX}/${desktop}")
run(${APPSTREAMCLI} validate --no-net "${PREFIX}/${metainfo}")
