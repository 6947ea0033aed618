# The two entry points: `make run` and `make test`. Both install what is missing first.
JOBS      ?= $(shell nproc)
RELEASE   := build/release
SANITIZE  := build/asan
# The address-sanitizer tree builds the test programs and what they run, no
# benchmarks or tools of its own; the thread-sanitizer tree builds and runs
# only the tests of the threaded code.
TSAN      := build/tsan
TSAN_TESTS := threads
# The plain-loops tree builds the wide loops in their one plain version and
# runs the golden renders on them, which hold both versions to the same sound.
PLAIN     := build/plain
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
CMAKE_COMMON := -DCMAKE_CXX_COMPILER_LAUNCHER=ccache
# Clones in other folders share the compiler cache.
export CCACHE_BASEDIR := $(CURDIR)

.PHONY: run test setup program build build-tests build-asan build-tsan build-plain clean

setup:
	@bash scripts/setup.sh

# Each tree is configured when it has not been, or when this file changed since.
# The stamp is the Makefile's own: touching CMake's cache instead would make it
# newer than the build files CMake just wrote, and the build would configure
# the tree a second time.
CONFIGURED := configured.stamp

$(RELEASE)/$(CONFIGURED): Makefile
	cmake -S . -B $(RELEASE) $(GENERATOR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release && touch $@

$(SANITIZE)/$(CONFIGURED): Makefile
	cmake -S . -B $(SANITIZE) $(GENERATOR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DQUILL_SANITIZE=address,undefined && touch $@

$(TSAN)/$(CONFIGURED): Makefile
	cmake -S . -B $(TSAN) $(GENERATOR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILL_SANITIZE=thread -DQUILL_TESTS="$(TSAN_TESTS)" && touch $@

$(PLAIN)/$(CONFIGURED): Makefile
	cmake -S . -B $(PLAIN) $(GENERATOR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release -DQUILL_PLAIN_LOOPS=ON -DQUILL_TESTS=golden_renders && touch $@

# The program and what it runs (the factory sample library beside it), nothing else.
program: setup $(RELEASE)/$(CONFIGURED)
	cmake --build $(RELEASE) -j $(JOBS) --target quillbeat

# Everything of the optimised tree: the program, the tests, the benchmarks and the tools.
build: setup $(RELEASE)/$(CONFIGURED)
	cmake --build $(RELEASE) -j $(JOBS)

# What the optimised tree's tests run: the test programs, the program and the
# tools they start; not the benchmarks, which no test runs (`make build`).
build-tests: setup $(RELEASE)/$(CONFIGURED)
	cmake --build $(RELEASE) -j $(JOBS) --target quill_tests

build-asan: setup $(SANITIZE)/$(CONFIGURED)
	cmake --build $(SANITIZE) -j $(JOBS) --target quill_tests

build-tsan: setup $(TSAN)/$(CONFIGURED)
	cmake --build $(TSAN) -j $(JOBS) --target $(addprefix test_,$(TSAN_TESTS))

build-plain: setup $(PLAIN)/$(CONFIGURED)
	cmake --build $(PLAIN) -j $(JOBS) --target quill_tests

run: program
	bash scripts/run.sh $(RELEASE)

test: build-tests build-asan build-tsan build-plain
	bash scripts/test.sh $(RELEASE) $(SANITIZE) $(TSAN) $(PLAIN)

clean:
	rm -rf build
