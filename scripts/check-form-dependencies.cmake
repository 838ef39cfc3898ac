# The dependency rule of the forms, checked on the sources:
#   - a subsystem form (fuel/, transport/, waybills/) includes the data module,
#     the form base (forms/), the UI base, the grid and the report writer, and
#     its own folder's files; never the main window (fmMain.h, its pages, its
#     menu table), a core form (core/fm*.h), start-up, or a file of another
#     subsystem's folder;
#   - the core (core/, but for start-up AppStart.*, which registers every
#     subsystem's forms) includes nothing of a subsystem folder: the main
#     window opens a subsystem's form through the form registry.
# Run: cmake -DSOURCE_DIR=<checkout> -P check-form-dependencies.cmake
# Fails listing every include that breaks the rule.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(subsystems fuel transport waybills)
set(window_headers fmMain.h FuelPage.h TransportPage.h MainMenus.h AppStart.h)
set(broken "")

# The include targets written "..." in a file.
function(quoted_includes file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(result "")
  foreach(line ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" target "${line}")
    list(APPEND result "${target}")
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

foreach(sub ${subsystems})
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${sub}/*.h ${SOURCE_DIR}/${sub}/*.cpp)
  set(others ${subsystems})
  list(REMOVE_ITEM others ${sub})
  foreach(file ${sources})
    get_filename_component(dir ${file} DIRECTORY)
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
    quoted_includes(${file} targets)
    foreach(target ${targets})
      get_filename_component(name ${target} NAME)
      set(why "")
      if(EXISTS ${dir}/${target})
        # a file of the form's own folder
      elseif(target MATCHES "^core/" OR NOT target MATCHES "/")
        # a header of the core, by its bare name or with core/
        if(name IN_LIST window_headers)
          set(why "the main window")
        elseif(name MATCHES "^fm")
          set(why "a core form")
        endif()
      endif()
      foreach(other ${others})
        if(target MATCHES "^${other}/")
          set(why "a file of the ${other} subsystem")
        endif()
      endforeach()
      if(why)
        list(APPEND broken "${rel}: #include \"${target}\" (${why})")
      endif()
    endforeach()
  endforeach()
endforeach()

file(GLOB core_sources ${SOURCE_DIR}/core/*.h ${SOURCE_DIR}/core/*.cpp ${SOURCE_DIR}/core/forms/*.h
     ${SOURCE_DIR}/core/forms/*.cpp)
foreach(file ${core_sources})
  if(file MATCHES "/AppStart\\.(h|cpp)$")
    continue()
  endif()
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
  quoted_includes(${file} targets)
  foreach(target ${targets})
    foreach(sub ${subsystems})
      if(target MATCHES "^${sub}/")
        list(APPEND broken "${rel}: #include \"${target}\" (the core opens the ${sub} subsystem's forms through the registry)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "The form dependency rule is broken (docs/FORMS.md):\n  ${text}")
endif()
message(STATUS "The form dependency rule holds")
