# tolmek_add_subdirectories(PATTERN): every folder below this one whose
# CMakeLists.txt matches PATTERN (say */CMakeLists.txt), in name order, so a
# new area needs no line of its own.
function(tolmek_add_subdirectories pattern)
  file(GLOB _lists RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS ${pattern})
  list(SORT _lists)
  foreach(_list ${_lists})
    get_filename_component(_dir ${_list} DIRECTORY)
    add_subdirectory(${_dir})
  endforeach()
endfunction()
