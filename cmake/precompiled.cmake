# Nearly every source of ours includes Qt's widget and picture headers, whose parsing costs
# more than compiling our own code. They are parsed once per build instead, into two
# precompiled headers: one for the program's code and one, with Qt Test added, that all
# tests and benchmarks share. A source must still include what it uses: the headers here
# only make the includes cheap.
option(IMGPICKER_PRECOMPILE "Precompile the Qt headers" ON)

set(_imgpicker_qt_headers
  <QtCore/QByteArray> <QtCore/QDir> <QtCore/QElapsedTimer> <QtCore/QFile>
  <QtCore/QFileInfo> <QtCore/QList> <QtCore/QObject> <QtCore/QProcess> <QtCore/QRect>
  <QtCore/QRegularExpression> <QtCore/QStandardPaths> <QtCore/QString>
  <QtCore/QStringList> <QtCore/QTimer> <QtGui/QColorSpace> <QtGui/QImage>
  <QtGui/QKeyEvent> <QtGui/QMouseEvent> <QtGui/QPainter> <QtWidgets/QApplication>
  <QtWidgets/QLabel> <QtWidgets/QToolButton> <QtWidgets/QWidget>)

# imgpicker_precompile_qt(TARGET): the program's precompiled header for TARGET.
function(imgpicker_precompile_qt target)
  if(IMGPICKER_PRECOMPILE)
    target_precompile_headers(${target} PRIVATE ${_imgpicker_qt_headers})
  endif()
endfunction()

# imgpicker_precompile_qt_test(TARGET): the header shared by the tests and benchmarks, made
# once by a small program that is built with the same flags as they are. Qt Test stays out,
# and so do its definitions: they name each test's own folder (QT_TESTCASE_SOURCEDIR), and
# a header made with them would fit no test but one. What Qt Test pulls in, all of Qt
# Core, is in it instead.
function(imgpicker_precompile_qt_test target)
  if(NOT IMGPICKER_PRECOMPILE)
    return()
  endif()
  if(NOT TARGET imgpicker_test_pch)
    file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/imgpicker_test_pch.cpp
      CONTENT "// Built only for the tests' precompiled header.\nint main() { return 0; }\n")
    add_executable(imgpicker_test_pch ${PROJECT_BINARY_DIR}/imgpicker_test_pch.cpp)
    target_link_libraries(imgpicker_test_pch PRIVATE imgpicker_warnings imgpicker_core)
    target_precompile_headers(imgpicker_test_pch PRIVATE ${_imgpicker_qt_headers}
      <QtCore/QtCore> <QtGui/QClipboard> <QtGui/QIcon> <QtGui/QPixmap> <QtGui/QRegion>
      <QtGui/QVector4D>)
  endif()
  target_precompile_headers(${target} REUSE_FROM imgpicker_test_pch)
  # A test's classes are moc'ed into its own source, which leaves the target's collected
  # moc file empty; loading the header for nothing would cost more than it compiles.
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp
    TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()
