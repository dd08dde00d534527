# The two front-door commands (play, test), the package and the longer runs (bench, fuzz, pictures).
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
# The workflow presets' builds and test runs take their parallelism from these.
export CMAKE_BUILD_PARALLEL_LEVEL := $(JOBS)
export CTEST_PARALLEL_LEVEL := $(JOBS)

.PHONY: play test build web serve package bench fuzz pictures clean

build:
	scripts/setup.sh build
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# The game as a static web page in build/web-release/page, and that page served on 127.0.0.1.
web:
	scripts/setup.sh web
	cmake --preset release
	cmake --build --preset release -j $(JOBS) --target quillmere_data
	scripts/web.sh build

serve: web
	scripts/web.sh serve

play: build
	build/release/quillmere

# The Debian package of the game, its tools and data: build/release/quillmere_VERSION_ARCH.deb.
package:
	scripts/setup.sh package
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	cd build/release && cpack

# The release build and its tests (the browser's too), the core build, the tests under the sanitizers.
test:
	scripts/setup.sh test
	cmake --workflow --preset test
	cmake --workflow --preset core
	cmake --workflow --preset sanitize

bench:
	scripts/setup.sh test
	cmake --preset release
	cmake --build --preset release -j $(JOBS)
	build/release/bench/quillmere_bench
	bench/process.sh build/release
	@if command -v emcmake >/dev/null && [ -x /usr/bin/chromium ]; then scripts/web.sh bench; \
	else echo "bench: emscripten or Chromium is not installed; the browser rows are skipped"; fi
	@if [ -f build/web-release/page/index.html ] && [ -x /usr/bin/chromium ]; then \
	  node bench/walk_link_bench.mjs --page build/web-release/page; \
	else echo "bench: no page in build/web-release/page or no Chromium; the shared walk's row is skipped"; fi

fuzz:
	scripts/setup.sh test
	cmake --preset fuzz
	cmake --build --preset fuzz -j $(JOBS)
	fuzz/run.sh build/fuzz $(FUZZ_SECONDS)

pictures: build
	tools/pictures.sh build/release docs

clean:
	rm -rf build
