# vt_add_test(<source> [XVFB] [BASE] [TIMEOUT seconds] [LIBS extra...])
# Builds one QtTest executable from tests/<subsystem>/tst_<topic>.cpp and registers it with CTest, with the
# environment every test runs in: offscreen platform (or, when XVFB is given, an X server and session bus of the
# test's own, started by tests/support/run-with-display.sh), a UTF-8 locale, the web engine's sandbox off (CI runs as
# root) and a HOME of its own under the build tree. A BASE test links only the base library and its fixtures: no
# widgets, no web engine. The others link the core, which loads the web engine only when a page is shown and Qt
# Multimedia only when a sound is played or the outputs are listed; a test of the web views themselves names
# vt_webengine among its LIBS, one that looks at the media back end itself Qt6::Multimedia.
function(vt_add_test source)
    cmake_parse_arguments(ARG "XVFB;BASE" "TIMEOUT" "LIBS" ${ARGN})
    get_filename_component(name ${source} NAME_WE)
    get_filename_component(dir ${source} DIRECTORY)
    get_filename_component(subsystem ${dir} NAME)
    set(target ${subsystem}_${name})
    add_executable(${target} ${source})
    if(ARG_BASE)
        target_link_libraries(${target} PRIVATE vt_test_base vt_base Qt6::Test ${ARG_LIBS})
    else()
        target_link_libraries(${target} PRIVATE vt_test_support vt_core Qt6::Test ${ARG_LIBS})
        # The core loads the web engine and multimedia modules from the test's folder on first use.
        add_dependencies(${target} vt_webengine vt_multimedia)
    endif()
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT 120)
    endif()
    # A sanitizer build runs several times slower, and its tests run beside as many others as the ordinary ones:
    # every time-out is doubled there, so a test that fits its time in the ordinary build fits it there too.
    if(VT_SANITIZE)
        math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * 2")
    endif()
    set(platform offscreen)
    if(ARG_XVFB)
        set(platform xcb)
    endif()
    # The sanitizer run keeps the graphics driver out: it is unloaded at exit, which leaves its allocations reported
    # as leaks of an unknown module that no suppression can name. Offscreen tests then see no X display at all, and
    # Qt Quick (the web views) draws in software, since without GL integration it has no surface to draw on.
    set(graphics "")
    if(VT_SANITIZE)
        if(ARG_XVFB)
            set(graphics "QT_XCB_GL_INTEGRATION=none;QT_QUICK_BACKEND=software;")
        else()
            set(graphics "DISPLAY=;")
        endif()
    endif()
    set(home ${CMAKE_BINARY_DIR}/test-home/${target})
    file(MAKE_DIRECTORY ${home})
    if(ARG_XVFB)
        # Each such test has a display of its own, so a bare ctest runs it and no two share a keyboard focus or pointer.
        add_test(NAME ${subsystem}/${name}
            COMMAND ${PROJECT_SOURCE_DIR}/tests/support/run-with-display.sh $<TARGET_FILE:${target}>
            WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    else()
        add_test(NAME ${subsystem}/${name} COMMAND ${target} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    endif()
    # The leak checker finds a thread's blocks of a loaded library's thread-locals by watching __tls_get_addr, and
    # this libasan takes a block that starts 16 bytes into a page for an older C library's layout: it reads the heap
    # chunk's header as that block's bounds and crashes scanning them ("Tracer caught signal 11"), about once in a
    # few hundred runs. Without the watch, the memory the dynamic linker hands out, those blocks among it, is still
    # scanned as reachable, so what the thread-locals hold is not reported as leaked.
    set(asan_options "new_delete_type_mismatch=0:detect_leaks=1:intercept_tls_get_addr=0")
    set_tests_properties(${subsystem}/${name} PROPERTIES
        TIMEOUT ${ARG_TIMEOUT}
        ENVIRONMENT "${graphics}QT_QPA_PLATFORM=${platform};LANG=C.UTF-8;LC_ALL=C.UTF-8;QTWEBENGINE_DISABLE_SANDBOX=1;HOME=${home};XDG_CONFIG_HOME=${home}/.config;XDG_DATA_HOME=${home}/.local/share;XDG_CACHE_HOME=${home}/.cache;ASAN_OPTIONS=${asan_options};LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/lsan.supp:print_suppressions=0;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer/ubsan.supp")
endfunction()
