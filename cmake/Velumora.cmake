# Shared build settings and helpers of the project.

# Warnings for our own targets only.
function(velumora_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# Every test links the whole program, so uncompressed debug sections would fill tens of
# gigabytes; gdb and the sanitizers' symbolizer read compressed ones.
add_compile_options(-gz)
add_link_options(-gz)

if(VELUMORA_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # GCC says so with __SANITIZE_ADDRESS__, Clang only through __has_feature: one name for both.
    add_compile_definitions(VELUMORA_ADDRESS_SANITIZER)
endif()

# Every test executable links the whole program, which takes one to two gigabytes under the
# sanitizers: links run only as many at a time as the memory holds, so that a build on every core
# is not killed for want of memory.
cmake_host_system_information(RESULT velumora_memory_mb QUERY TOTAL_PHYSICAL_MEMORY)
if(VELUMORA_SANITIZE)
    math(EXPR velumora_links "${velumora_memory_mb} / 3072")
else()
    math(EXPR velumora_links "${velumora_memory_mb} / 2048")
endif()
if(velumora_links LESS 1)
    set(velumora_links 1)
endif()
set_property(GLOBAL APPEND PROPERTY JOB_POOLS velumora_link=${velumora_links})
set(CMAKE_JOB_POOL_LINK velumora_link)

if(VELUMORA_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT VELUMORA_SANITIZE)
        message(FATAL_ERROR "The libFuzzer targets need Clang and the sanitizers (use the asan preset)")
    endif()
    # Everything is instrumented for the fuzzers; only they link libFuzzer's main.
    add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Lists the .cpp files below a folder (recursively), leaving out the given names.
function(velumora_sources out dir)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# A globbed Q_OBJECT header that appears in an existing build folder re-runs the configure step
# but not always moc; dropping autogen's stamp at configure time makes it look again.
function(velumora_refresh_autogen target)
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
endfunction()
