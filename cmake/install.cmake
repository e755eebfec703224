# `cmake --install build --prefix DIR`: the module and the platform layer in lib/, the SDK and
# platform headers in include/kelrenderogl2/, kelhost in bin/, a CMake package and a pkg-config
# file. Both describe the tree relative to their own place, so it works at any prefix.
include(CMakePackageConfigHelpers)

set(KEL_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/kelrenderogl2)
set_target_properties(kelwin PROPERTIES EXPORT_NAME kelwin)
set_target_properties(kelrenderogl2 PROPERTIES EXPORT_NAME module)
install(TARGETS kelwin kelsdk kelrenderogl2 EXPORT kelrenderogl2Targets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT kelrenderogl2Targets NAMESPACE kelrenderogl2:: DESTINATION ${KEL_INSTALL_CMAKEDIR})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/kelrenderogl2Config.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/kelrenderogl2Config.cmake INSTALL_DESTINATION ${KEL_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/kelrenderogl2ConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kelrenderogl2Config.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/kelrenderogl2ConfigVersion.cmake DESTINATION ${KEL_INSTALL_CMAKEDIR})

# The pkg-config file finds the tree from its own folder (${pcfiledir}).
file(RELATIVE_PATH KEL_PC_TO_PREFIX ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" KEL_PC_TO_PREFIX "${KEL_PC_TO_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/kelrenderogl2.pc.in ${CMAKE_CURRENT_BINARY_DIR}/kelrenderogl2.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/kelrenderogl2.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
