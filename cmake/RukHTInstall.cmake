# What `cmake --install` puts where. Nothing here bakes the configure-time prefix in: the
# programs find the library relative to themselves, the pkg-config file relative to its own
# folder and the CMake package relative to its config file, so a tree installed with
# `cmake --install build --prefix DIR` works wherever DIR is, and after it has been moved.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(RUKHT_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/RukHTCom)

set_target_properties(RukHTCom PROPERTIES
  VERSION ${PROJECT_VERSION}
  SOVERSION ${PROJECT_VERSION_MAJOR})
target_include_directories(RukHTCom INTERFACE
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)


install(TARGETS RukHTCom EXPORT RukHTComTargets
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT Development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development)
install(FILES include/RukHTCom.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development)

# The companion libraries are loaded at run time from the library's own folder, by their
# unversioned names.
install(TARGETS XlsCrt2 HUDUTY
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
# So is the GTK dialog module, from beside the library only.
if(TARGET RukHTComGtk)
  install(TARGETS RukHTComGtk LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
endif()

# The programs, when built, look for the library in the library folder beside their own.
if(RUKHT_BUILD_SIM)
  if(NOT WIN32)
    file(RELATIVE_PATH rukht_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
    set_target_properties(rukht rukht-sim PROPERTIES INSTALL_RPATH "$ORIGIN/${rukht_bin_to_lib}")
  endif()
  install(TARGETS rukht rukht-sim RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # Their manual pages, and bash completion where bash-completion looks for it on demand.
  install(FILES cli/rukht.1 sim/rukht-sim.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # Their words in other languages: the catalogues in the locale folder, which the programs find
  # relative to their own (share/locale/LANG/LC_MESSAGES/rukht.mo), and the translated pages
  # where man looks for a language (share/man/ja/man1).
  foreach(catalogue ${RUKHT_CATALOGUES})
    string(REGEX REPLACE ".*/locale/([^/]+)/LC_MESSAGES/.*" "\\1" language "${catalogue}")
    install(FILES ${catalogue} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
  endforeach()
  if(RUKHT_TRANSLATED_MAN_PAGES)
    install(FILES ${RUKHT_TRANSLATED_MAN_PAGES} DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
  endif()
  install(FILES cli/rukht.bash-completion RENAME rukht
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions)
  # rukht serve as a systemd service; systemd looks in lib/systemd/system below /usr and
  # /usr/local. The unit must name the program by its absolute path, so it is made when the
  # install runs, from the prefix of that install (cmake --install --prefix P names P/bin/rukht),
  # and it is the one installed file that names the prefix.
  if(NOT WIN32)
    set(RUKHT_SYSTEMD_UNIT_DIR lib/systemd/system CACHE STRING
        "where cmake --install puts rukht-serve.service, below the prefix unless absolute")
    set(rukht_unit_template ${PROJECT_SOURCE_DIR}/serve/rukht-serve.service)
    set(rukht_unit ${PROJECT_BINARY_DIR}/install/rukht-serve.service)
    install(CODE "
      if(IS_ABSOLUTE \"${CMAKE_INSTALL_BINDIR}\")
        set(RUKHT_INSTALLED_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
      else()
        set(RUKHT_INSTALLED_BINDIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
      endif()
      configure_file(\"${rukht_unit_template}\" \"${rukht_unit}\" @ONLY)")
    install(FILES ${rukht_unit} DESTINATION ${RUKHT_SYSTEMD_UNIT_DIR})
  endif()
endif()

# pkg-config: every path follows from the folder that holds the .pc file.
file(RELATIVE_PATH rukht_pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" rukht_pc_to_prefix "${rukht_pc_to_prefix}")
configure_file(cmake/rukhtcom.pc.in ${PROJECT_BINARY_DIR}/rukhtcom.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/rukhtcom.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)

# CMake package: find_package(RukHTCom) gives RukHTCom::RukHTCom.
install(EXPORT RukHTComTargets NAMESPACE RukHTCom::
  DESTINATION ${RUKHT_CMAKE_DIR} COMPONENT Development)
configure_package_config_file(cmake/RukHTComConfig.cmake.in
  ${PROJECT_BINARY_DIR}/RukHTComConfig.cmake INSTALL_DESTINATION ${RUKHT_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/RukHTComConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/RukHTComConfig.cmake ${PROJECT_BINARY_DIR}/RukHTComConfigVersion.cmake
  DESTINATION ${RUKHT_CMAKE_DIR} COMPONENT Development)
