#!/usr/bin/env bash
# Builds the web build's libraries (SDL2 and its parts, freetype, libpng, zlib, libogg, libvorbis,
# googletest) with emcc from Debian's own source packages into a cached prefix, with CMake package files
# that give the native build's target names. emscripten's ports download from the internet; these do not.
# Their configure scripts run hundreds of try-compiles under emcc, so the sources are compiled directly.
#
# Usage: bash scripts/install-web-deps.sh   (as root on a fresh Debian 12 machine)
# Prefix: $VANTORA_WEB_PREFIX, else ~/.cache/vantora-web. A second run with the same script is a no-op.
set -euo pipefail

prefix=${VANTORA_WEB_PREFIX:-$HOME/.cache/vantora-web}
jobs=${VANTORA_WEB_JOBS:-4}
here=$(cd "$(dirname "$0")" && pwd)
stamp="$prefix/.built-$(sha256sum "$here/install-web-deps.sh" | cut -c1-16)"

packages=(emscripten dpkg-dev vorbis-tools nlohmann-json3-dev libcli11-dev cmake ninja-build)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed' || missing+=("$package")
done
if ((${#missing[@]} > 0)); then
    if [[ $(id -u) -ne 0 ]]; then
        echo "install-web-deps: missing packages ${missing[*]}; run as root to install them" >&2
        exit 1
    fi
    apt-get update
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

if [[ -f $stamp ]]; then
    echo "install-web-deps: up to date in $prefix"
    exit 0
fi

# The source entry mirrors the binary one this machine already uses, so no host is named here.
if ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    if [[ $(id -u) -ne 0 ]]; then
        echo "install-web-deps: no deb-src entry; run as root once to add it" >&2
        exit 1
    fi
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources \
        >/etc/apt/sources.list.d/vantora-deb-src.sources
    apt-get update
fi

src="$prefix/src"
obj="$prefix/obj"
# Sources of an interrupted run are kept; everything built is made again.
rm -rf "$obj" "$prefix/include" "$prefix/lib" "$prefix"/.built-*
mkdir -p "$obj" "$prefix/include" "$prefix/lib/cmake"
if [[ ! -f $src/.fetched ]]; then
    rm -rf "$src"
    mkdir -p "$src"
    (cd "$src" && apt-get source -qq libsdl2 libsdl2-ttf libsdl2-image libsdl2-mixer freetype libpng1.6 zlib \
        libogg libvorbis googletest)
    touch "$src/.fetched"
fi
dir_of() {
    local found
    found=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$1" | head -n 1)
    if [[ -z $found ]]; then
        echo "install-web-deps: no unpacked source matching $1 in $src" >&2
        exit 1
    fi
    echo "$found"
}

cflags=(-O2)
# compile LIB FLAGS... -- FILES...: every file to an object, in parallel, then one archive.
compile() {
    local lib=$1
    shift
    local flags=()
    while [[ $1 != -- ]]; do
        flags+=("$1")
        shift
    done
    shift
    mkdir -p "$obj/$lib"
    printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c 'f="$1"; shift; exec emcc "$@" -c "$f" -o "$0/$(echo "$f" | md5sum | cut -c1-12).o"' \
        "$obj/$lib" {} "${cflags[@]}" "${flags[@]}"
    emar rcs "$prefix/lib/lib$lib.a" "$obj/$lib"/*.o
}

start=$SECONDS

zlib=$(dir_of 'zlib-*')
compile z -DHAVE_UNISTD_H -- "$zlib"/{adler32,compress,crc32,deflate,gzclose,gzlib,gzread,gzwrite,infback,inffast,inflate,inftrees,trees,uncompr,zutil}.c
cp "$zlib"/zlib.h "$zlib"/zconf.h "$prefix/include/"

png=$(dir_of 'libpng1.6-*')
cp "$png/scripts/pnglibconf.h.prebuilt" "$png/pnglibconf.h"
compile png -I"$prefix/include" -- "$png"/{png,pngerror,pngget,pngmem,pngpread,pngread,pngrio,pngrtran,pngrutil,pngset,pngtrans,pngwio,pngwrite,pngwtran,pngwutil}.c
cp "$png"/png.h "$png"/pngconf.h "$png"/pnglibconf.h "$prefix/include/"

# freetype with the TrueType driver and the renderers only: the game ships TrueType fonts.
ft=$(dir_of 'freetype-*')
mkdir -p "$obj/ftconfig/freetype/config"
cat >"$obj/ftconfig/freetype/config/ftmodule.h" <<'MODULES'
FT_USE_MODULE( FT_Driver_ClassRec, tt_driver_class )
FT_USE_MODULE( FT_Module_Class, psnames_module_class )
FT_USE_MODULE( FT_Module_Class, sfnt_module_class )
FT_USE_MODULE( FT_Renderer_Class, ft_raster1_renderer_class )
FT_USE_MODULE( FT_Renderer_Class, ft_smooth_renderer_class )
MODULES
compile freetype -DFT2_BUILD_LIBRARY -DFT_CONFIG_OPTION_SYSTEM_ZLIB -I"$obj/ftconfig" -I"$ft/include" -I"$prefix/include" -- \
    "$ft"/src/base/{ftsystem,ftinit,ftdebug,ftbase,ftbbox,ftbitmap,ftglyph,ftmm,ftstroke,ftsynth,ftgasp,ftfstype}.c \
    "$ft"/src/{truetype/truetype,sfnt/sfnt,smooth/smooth,raster/raster,psnames/psnames,gzip/ftgzip}.c
mkdir -p "$prefix/include/freetype2"
cp -r "$ft/include/ft2build.h" "$ft/include/freetype" "$prefix/include/freetype2/"
cp "$obj/ftconfig/freetype/config/ftmodule.h" "$prefix/include/freetype2/freetype/config/"

ogg=$(dir_of 'libogg-*')
mkdir -p "$prefix/include/ogg"
cat >"$prefix/include/ogg/config_types.h" <<'TYPES'
#ifndef __CONFIG_TYPES_H__
#define __CONFIG_TYPES_H__
#include <stdint.h>
typedef int16_t ogg_int16_t;
typedef uint16_t ogg_uint16_t;
typedef int32_t ogg_int32_t;
typedef uint32_t ogg_uint32_t;
typedef int64_t ogg_int64_t;
typedef uint64_t ogg_uint64_t;
#endif
TYPES
cp "$ogg"/include/ogg/ogg.h "$ogg"/include/ogg/os_types.h "$prefix/include/ogg/"
compile ogg -I"$prefix/include" -- "$ogg"/src/{bitwise,framing}.c

# libvorbis for decoding only: the sounds are encoded at build time on the host.
vorbis=$(dir_of 'libvorbis-*')
compile vorbis -I"$prefix/include" -I"$vorbis/include" -I"$vorbis/lib" -- \
    "$vorbis"/lib/{analysis,bitrate,block,codebook,envelope,floor0,floor1,info,lookup,lpc,lsp,mapping0,mdct,psy,registry,res0,sharedbook,smallft,synthesis,window,vorbisfile}.c
mkdir -p "$prefix/include/vorbis"
cp "$vorbis"/include/vorbis/codec.h "$vorbis"/include/vorbis/vorbisfile.h "$prefix/include/vorbis/"

sdl=$(dir_of 'libsdl2-2*')
sdl_dirs=(. atomic audio audio/disk audio/dummy audio/emscripten cpuinfo dynapi events file filesystem/emscripten
    haptic haptic/dummy joystick joystick/emscripten libm loadso/dlopen locale locale/emscripten misc
    misc/emscripten power power/emscripten render render/software render/opengles2 sensor sensor/dummy stdlib
    thread thread/generic timer timer/unix video video/emscripten video/yuv2rgb)
sdl_files=()
for d in "${sdl_dirs[@]}"; do
    sdl_files+=("$sdl/src/$d"/*.c)
done
compile SDL2 -I"$sdl/include" -- "${sdl_files[@]}"
mkdir -p "$prefix/include/SDL2"
cp "$sdl"/include/*.h "$prefix/include/SDL2/"
cp "$sdl/include/SDL_config_emscripten.h" "$prefix/include/SDL2/SDL_config.h"

ttf=$(dir_of 'libsdl2-ttf-*')
compile SDL2_ttf -DTTF_USE_HARFBUZZ=0 -I"$prefix/include/SDL2" -I"$prefix/include/freetype2" -- "$ttf/SDL_ttf.c"
cp "$ttf/SDL_ttf.h" "$prefix/include/SDL2/"

image=$(dir_of 'libsdl2-image-*')
image_files=()
for f in "$image"/IMG*.c; do
    [[ $f == *IMG_WIC.c ]] || image_files+=("$f")
done
compile SDL2_image -DLOAD_PNG -DLOAD_BMP -I"$prefix/include/SDL2" -I"$prefix/include" -- "${image_files[@]}"
cp "$image/SDL_image.h" "$prefix/include/SDL2/"

mixer=$(dir_of 'libsdl2-mixer-*')
compile SDL2_mixer -DMUSIC_WAV -DMUSIC_OGG -I"$prefix/include/SDL2" -I"$prefix/include" -I"$mixer/src" -I"$mixer/src/codecs" -I"$mixer/include" -- \
    "$mixer"/src/{effect_position,effect_stereoreverse,effects_internal,mixer,music,utils}.c \
    "$mixer"/src/codecs/{load_aiff,load_voc,music_wav,music_ogg,mp3utils}.c
cp "$mixer/include/SDL_mixer.h" "$prefix/include/SDL2/"

gtest=$(dir_of 'googletest-*')
cflags=(-O1 -fexceptions -DGTEST_HAS_PTHREAD=0)
compile gtest -I"$gtest/googletest/include" -I"$gtest/googletest" -- "$gtest/googletest/src/gtest-all.cc"
compile gtest_main -I"$gtest/googletest/include" -- "$gtest/googletest/src/gtest_main.cc"
compile gmock -I"$gtest/googletest/include" -I"$gtest/googlemock/include" -I"$gtest/googlemock" -- "$gtest/googlemock/src/gmock-all.cc"
cp -r "$gtest/googletest/include/gtest" "$gtest/googlemock/include/gmock" "$prefix/include/"

# The header-only libraries come from this machine's Debian packages.
cp -r /usr/include/nlohmann /usr/include/CLI "$prefix/include/"

# SDL 2.26's audio calls two of emscripten's library functions that are not linked in by default.
echo '["$autoResumeAudioContext","$dynCall"]' >"$prefix/lib/sdl2-library-functions.json"

# package NAME TARGET LIBRARY [INCLUDE] [LINKS]: a config file of one imported static library.
package() {
    local name=$1 target=$2 library=$3 include=${4:-} links=${5:-}
    mkdir -p "$prefix/lib/cmake/$name"
    {
        echo "# Written by scripts/install-web-deps.sh for the web build."
        echo "get_filename_component(_prefix \"\${CMAKE_CURRENT_LIST_DIR}/../../..\" ABSOLUTE)"
        echo "if(NOT TARGET $target)"
        if [[ -n $library ]]; then
            echo "  add_library($target STATIC IMPORTED)"
            echo "  set_target_properties($target PROPERTIES IMPORTED_LOCATION \"\${_prefix}/lib/lib$library.a\")"
        else
            echo "  add_library($target INTERFACE IMPORTED)"
        fi
        [[ -z $include ]] || echo "  set_target_properties($target PROPERTIES INTERFACE_INCLUDE_DIRECTORIES \"$include\")"
        [[ -z $links ]] || echo "  set_target_properties($target PROPERTIES INTERFACE_LINK_LIBRARIES \"$links\")"
        echo "endif()"
        echo "set(${name}_FOUND TRUE)"
    } >>"$prefix/lib/cmake/$name/${name}Config.cmake"
}
inc='${_prefix}/include'
package SDL2 SDL2::SDL2 SDL2 "$inc/SDL2;$inc" '-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${_prefix}/lib/sdl2-library-functions.json'
package SDL2 SDL2::SDL2main ""
package SDL2_ttf SDL2_ttf::SDL2_ttf SDL2_ttf "$inc/SDL2" 'SDL2::SDL2;${_prefix}/lib/libfreetype.a;${_prefix}/lib/libz.a'
package SDL2_image SDL2_image::SDL2_image SDL2_image "$inc/SDL2" 'SDL2::SDL2;${_prefix}/lib/libpng.a;${_prefix}/lib/libz.a'
package SDL2_mixer SDL2_mixer::SDL2_mixer SDL2_mixer "$inc/SDL2" 'SDL2::SDL2;${_prefix}/lib/libvorbis.a;${_prefix}/lib/libogg.a'
package nlohmann_json nlohmann_json::nlohmann_json "" "$inc"
package CLI11 CLI11::CLI11 "" "$inc"
package GTest GTest::gtest gtest "$inc"
package GTest GTest::gtest_main gtest_main "" "GTest::gtest"
package GTest GTest::gmock gmock "$inc" "GTest::gtest"
for name in SDL2 SDL2_ttf SDL2_image SDL2_mixer nlohmann_json CLI11 GTest; do
    printf 'set(PACKAGE_VERSION_COMPATIBLE TRUE)\nset(PACKAGE_VERSION_EXACT FALSE)\n' \
        >"$prefix/lib/cmake/$name/${name}ConfigVersion.cmake"
done

rm -rf "$src" "$obj"
touch "$stamp"
echo "install-web-deps: built into $prefix in $((SECONDS - start)) s of compiling"
