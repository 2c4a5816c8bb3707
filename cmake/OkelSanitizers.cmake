# Instrumented builds, one sanitizer family per build folder.
#
#   OKEL_SANITIZE=address  AddressSanitizer + UndefinedBehaviorSanitizer; the
#                          first report ends the process (no recovery), so a
#                          test cannot pass over one.
#   OKEL_SANITIZE=thread   ThreadSanitizer, for the concurrency tests.
#   OKEL_FUZZ=ON           libFuzzer targets (clang only): our code is built
#                          with fuzzer coverage, ASan and UBSan; Qt is linked
#                          as it comes, uninstrumented.
#
# The options apply to everything this project compiles, so the library, the
# tests and the tools are instrumented alike.

set(OKEL_SANITIZE "" CACHE STRING "Sanitizer build: empty, address (ASan and UBSan) or thread (TSan)")
set_property(CACHE OKEL_SANITIZE PROPERTY STRINGS "" address thread)
option(OKEL_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(OKEL_FUZZ AND OKEL_SANITIZE)
    message(FATAL_ERROR "OKEL_FUZZ brings its own sanitizers; leave OKEL_SANITIZE empty")
endif()

set(okel_sanitizer_flags "")
if(OKEL_SANITIZE STREQUAL "address")
    set(okel_sanitizer_flags -fsanitize=address,undefined -fno-sanitize-recover=all)
elseif(OKEL_SANITIZE STREQUAL "thread")
    set(okel_sanitizer_flags -fsanitize=thread)
elseif(OKEL_SANITIZE)
    message(FATAL_ERROR "OKEL_SANITIZE must be empty, address or thread, not '${OKEL_SANITIZE}'")
endif()

if(OKEL_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "OKEL_FUZZ needs clang (libFuzzer), e.g. -DCMAKE_CXX_COMPILER=clang++-14")
    endif()
    # fuzzer-no-link: coverage for the library; only the fuzz executables
    # link libFuzzer's main.
    set(okel_sanitizer_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
endif()

if(okel_sanitizer_flags)
    add_compile_options(${okel_sanitizer_flags} -fno-omit-frame-pointer -g)
    add_link_options(${okel_sanitizer_flags})
endif()
