# The two commands of the README: `make demo` and `make test`. Both install what is missing
# and build first; the demo only what it needs.
JOBS ?= $(shell nproc)
DEMO_OUT ?= demo.png

.PHONY: setup build build-demo build-asan build-tsan build-fuzz demo gallery test fuzz bench
setup:
	./scripts/setup.sh

# `make test` (and so CI) builds with warnings as errors; other targets keep what the build
# folder was configured with (WERROR=ON or OFF sets it).
WERROR ?=
CMAKE_WERROR = $(if $(WERROR),-DKEL_WARNINGS_AS_ERRORS=$(WERROR))

build: setup
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON $(CMAKE_WERROR)
	cmake --build build -j $(JOBS)

# What the demo needs alone: the module, the platform layer and kelhost, in the same folder
# (a later `make build` adds the tests and benchmarks to it).
build-demo:
	./scripts/setup.sh demo
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF $(CMAKE_WERROR)
	cmake --build build -j $(JOBS) --target kelhost kelrenderogl2

build-asan: setup
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKEL_SANITIZE=ON $(CMAKE_WERROR)
	cmake --build build-asan -j $(JOBS)

# The thread tests alone under ThreadSanitizer: only what they need is built.
build-tsan: setup
	cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEL_THREAD_SANITIZE=ON $(CMAKE_WERROR)
	cmake --build build-tsan -j $(JOBS)

# The fuzz targets, built with clang; make test runs each for a few seconds, make fuzz for
# FUZZ_SECONDS each.
FUZZ_SECONDS ?= 600
build-fuzz: setup
	CC=clang CXX=clang++ cmake -S fuzz -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKEL_FUZZ_LONG_SECONDS=$(FUZZ_SECONDS) $(CMAKE_WERROR)
	cmake --build build-fuzz -j $(JOBS)

demo: build-demo
	./build/bin/kelhost demo --out $(DEMO_OUT)
	./build/bin/kelhost info

# The gallery's pictures into gallery/; docs/gallery.png is its contact sheet.
gallery: build
	./build/bin/kelhost gallery --out gallery

test: WERROR = ON
test: build build-asan build-tsan build-fuzz
	cd build && ctest -j $(JOBS) --output-on-failure
	cd build-asan && ctest -j $(JOBS) --output-on-failure
	cd build-tsan && ctest -j $(JOBS) --output-on-failure
	cd build-fuzz && ctest -L short -j $(JOBS) --output-on-failure

fuzz: build-fuzz
	cd build-fuzz && ctest -L long --output-on-failure

# Frames of the demo chart with resizes, prints and font and surface churn; what the process
# holds is printed every 1,000 frames.
SOAK_FRAMES ?= 10000
soak: build
	./build/bin/kelhost soak --frames $(SOAK_FRAMES) > /dev/null

bench: build
	./build/bin/bench_drawing
	./build/bin/bench_3d
	./build/bin/bench_surfaces
	./build/bin/bench_text
	./build/bin/bench_images
	./build/bin/bench_finish
	./build/bin/bench_path
	./build/bin/bench_present
	./build/bin/bench_print
