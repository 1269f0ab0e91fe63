# One INTERFACE target carries the language level, warnings and defines every target of the project shares.
add_library(vt_build_settings INTERFACE)
target_compile_features(vt_build_settings INTERFACE cxx_std_17)
target_compile_options(vt_build_settings INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(VT_WERROR)
    target_compile_options(vt_build_settings INTERFACE -Werror)
endif()
if(VT_SANITIZE)
    # The dynamic-type check (vptr) alone is recoverable, because only a recoverable report can be suppressed: its one
    # suppression is in tests/sanitizer/ubsan.supp, and the tests' halt_on_error=1 still stops at any other report.
    target_compile_options(vt_build_settings INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                       -fno-sanitize-recover=undefined -fsanitize-recover=vptr)
    target_link_options(vt_build_settings INTERFACE -fsanitize=address,undefined)
endif()
target_compile_definitions(vt_build_settings INTERFACE
    QT_USE_QSTRINGBUILDER
    VT_EDITION_TOKEN="${VANTOR_EDITION}"
    VT_APP_VERSION="${PROJECT_VERSION}")
target_include_directories(vt_build_settings INTERFACE ${PROJECT_SOURCE_DIR}/src)
