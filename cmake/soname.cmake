# tolmek_soname(VAR NAME DIRS): the soname of libNAME (as libNAME.so.N), found
# in DIRS, for a library the program opens at run time instead of linking.
function(tolmek_soname var name dirs)
  find_library(_path_${name} NAMES ${name} HINTS ${dirs} REQUIRED)
  get_filename_component(_real ${_path_${name}} REALPATH)
  get_filename_component(_file ${_real} NAME)
  string(REGEX MATCH "^lib${name}\\.so\\.[0-9]+" _soname ${_file})
  if(NOT _soname)
    message(FATAL_ERROR "cannot tell lib${name}'s soname from ${_real}")
  endif()
  set(${var} ${_soname} PARENT_SCOPE)
endfunction()
