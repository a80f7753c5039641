# cmake -DFILE=.../src/smooth/ftgrays.c -P freetype_dda_patch.cmake: FreeType's
# rasteriser takes its DDA curve method on 32-bit ARM too, as it does on
# x86-64 and aarch64 (cmake/freetype_arm32.cmake says why).
file(READ ${FILE} text)
set(before "#if FT_SSE2                || \\\n    defined( __aarch64__ ) || \\\n")
set(after "#if FT_SSE2                || \\\n    defined( __arm__ )     || \\\n    defined( __aarch64__ ) || \\\n")
string(FIND "${text}" "${before}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "FreeType's curve-method test is not where it was in ${FILE}")
endif()
string(REPLACE "${before}" "${after}" text "${text}")
file(WRITE ${FILE} "${text}")
