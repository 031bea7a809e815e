# Installs into a fresh prefix and checks the two executables, their man pages, the desktop entry,
# its AppStream description, the icon in every size, and the copyright and changelog.
# usage: cmake -DBUILD_DIR=<build tree> -DPREFIX=<empty directory> -P InstallTree.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${PREFIX}" RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
set(expected bin/trunc32bench bin/trunc32bench-batch libexec/trunc32bench/trunc32bench-judge share/man/man1/trunc32bench.1.gz share/man/man1/trunc32bench-batch.1.gz
  share/applications/trunc32bench.desktop share/metainfo/com.quorvix.trunc32bench.metainfo.xml
  share/icons/hicolor/scalable/apps/trunc32bench.svg share/doc/trunc32bench/copyright share/doc/trunc32bench/changelog.gz)
foreach(side 16 32 48 64 128 256)
  list(APPEND expected share/icons/hicolor/${side}x${side}/apps/trunc32bench.png)
endforeach()
foreach(installed IN LISTS expected)
  if(NOT EXISTS "${PREFIX}/${installed}")
    message(FATAL_ERROR "not installed: ${installed}")
  endif()
endforeach()

# Each PNG is drawn at its folder's size.
foreach(side 16 32 48 64 128 256)
  file(READ "${PREFIX}/share/icons/hicolor/${side}x${side}/apps/trunc32bench.png" header LIMIT 24 HEX)
  string(SUBSTRING "${header}" 0 16 signature)
  string(SUBSTRING "${header}" 32 8 width)
  string(SUBSTRING "${header}" 40 8 height)
  math(EXPR width "0x${width}")
  math(EXPR height "0x${height}")
  if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT width EQUAL side OR NOT height EQUAL side)
    message(FATAL_ERROR "${side}x${side}/apps/trunc32bench.png is not a ${side}x${side} PNG (${width}x${height})")
  endif()
endforeach()
file(STRINGS "${PREFIX}/share/applications/trunc32bench.desktop" entry)
foreach(line "[Desktop Entry]" "Type=Application" "Exec=trunc32bench" "Icon=trunc32bench" "X-FileVersion=1.0.0.14"
        "X-ProductVersion=1.0.0.0" "X-CompanyName=Quorvix" "X-FileDescription=" "X-ProductName=")
  list(FIND entry "${line}" found)
  if(found EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks the line \"${line}\"")
  endif()
endforeach()
