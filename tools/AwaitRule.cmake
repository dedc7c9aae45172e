# Fails when a co_await expression holds a lambda expression. Run as:
#   cmake -DROOT=<project folder> -P AwaitRule.cmake
#
# g++ before 13 destroys such a lambda once more than it made it (a double free when it
# captures anything that owns memory); naming the lambda first is enough. The reproducer,
# tests/unit/AsyncTest.cpp, writes the fault on purpose and is left out.
#
# A statement is read from its co_await to the next ';' (a lambda's introducer always comes
# before the first ';' of its body). Comments are dropped first; square brackets are swapped
# for markers because CMake reads them in lists.

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<project folder> -P AwaitRule.cmake")
endif()

set(REPRODUCER tests/unit/AsyncTest.cpp)
file(GLOB_RECURSE sources RELATIVE ${ROOT}
  ${ROOT}/src/*.h ${ROOT}/src/*.cpp ${ROOT}/tests/*.h ${ROOT}/tests/*.cpp
  ${ROOT}/tools/*.h ${ROOT}/tools/*.cpp ${ROOT}/bench/*.h ${ROOT}/bench/*.cpp)
list(REMOVE_ITEM sources ${REPRODUCER})

# A lambda introducer: '[', captures without brackets, ']', then its parameters, its body, or
# a specifier; it opens an expression, so it follows co_await itself, '(', ',', '=', '{', '?',
# ':' or a logical operator, never a name or a closing bracket as an index does.
set(introducer "(co_await|[(,={?:&|!])[ \t\r\n]*@LB@[^@;]*@RB@[ \t\r\n]*([({]|mutable|->|noexcept|constexpr)")

set(faults "")
foreach(file ${sources})
  file(READ ${ROOT}/${file} text)
  if(NOT text MATCHES "co_await")
    continue()
  endif()
  string(REPLACE "[" "@LB@" text "${text}")
  string(REPLACE "]" "@RB@" text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX MATCHALL "co_await[^;]*" statements "${text}")
  foreach(statement IN LISTS statements)
    if(statement MATCHES "${introducer}")
      string(REGEX REPLACE "[ \t\r\n]+" " " shown "${statement}")
      string(REPLACE "@LB@" "[" shown "${shown}")
      string(REPLACE "@RB@" "]" shown "${shown}")
      string(SUBSTRING "${shown}" 0 120 shown)
      list(APPEND faults "${file}: ${shown}")
    endif()
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "a lambda expression inside a co_await expression (name it first, see src/foundation/Async.h):\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "no lambda inside a co_await in ${count} files")
