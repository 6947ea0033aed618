# The two entry points: `make run` and `make test`. Both install what is missing first.
JOBS      ?= $(shell nproc)
RELEASE   := build/release
SANITIZE  := build/asan
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
CMAKE_COMMON := -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

.PHONY: run test setup build build-asan clean

setup:
	@bash scripts/setup.sh

$(RELEASE)/CMakeCache.txt:
	cmake -S . -B $(RELEASE) $(GENERATOR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Release

$(SANITIZE)/CMakeCache.txt:
	cmake -S . -B $(SANITIZE) $(GENERATOR) $(CMAKE_COMMON) -DCMAKE_BUILD_TYPE=Debug -DQUILL_SANITIZE=address,undefined

build: setup $(RELEASE)/CMakeCache.txt
	cmake --build $(RELEASE) -j $(JOBS)

build-asan: setup $(SANITIZE)/CMakeCache.txt
	cmake --build $(SANITIZE) -j $(JOBS)

run: build
	bash scripts/run.sh $(RELEASE)

test: build build-asan
	bash scripts/test.sh $(RELEASE) $(SANITIZE)

clean:
	rm -rf build
