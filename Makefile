# The two commands of the README: `make demo` and `make test`. Both install what is missing
# and build first.
JOBS ?= $(shell nproc)
DEMO_OUT ?= demo.png

.PHONY: setup build build-asan demo test bench
setup:
	./scripts/setup.sh

# `make test` (and so CI) builds with warnings as errors; other targets keep what the build
# folder was configured with (WERROR=ON or OFF sets it).
WERROR ?=
CMAKE_WERROR = $(if $(WERROR),-DKEL_WARNINGS_AS_ERRORS=$(WERROR))

build: setup
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_WERROR)
	cmake --build build -j $(JOBS)

build-asan: setup
	cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DKEL_SANITIZE=ON $(CMAKE_WERROR)
	cmake --build build-asan -j $(JOBS)

demo: build
	./build/bin/kelhost demo --out $(DEMO_OUT)
	./build/bin/kelhost info

test: WERROR = ON
test: build build-asan
	cd build && ctest -j $(JOBS) --output-on-failure
	cd build-asan && ctest -j $(JOBS) --output-on-failure

bench: build
	./build/bin/bench_drawing
	./build/bin/bench_surfaces
	./build/bin/bench_path
