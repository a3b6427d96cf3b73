# Two commands for a newcomer: `make run` (the main job) and `make test` (everything).
# Each does its own set-up: dependencies (tools/bootstrap.sh), configure, build.
SHELL := /bin/bash
BUILD ?= build
JOBS ?= $(shell nproc)
WERROR ?= $(if $(CI),ON,OFF)
CMAKE_COMMON := -G Ninja -DLUMORA_WERROR=$(WERROR)

.PHONY: all run test bootstrap native asan tsan win32 test-asan test-tsan test-win32 bench fuzz fuzz-build fuzz-soak clean

all: native win32

bootstrap: $(BUILD)/.bootstrap
$(BUILD)/.bootstrap: tools/bootstrap.sh
	bash tools/bootstrap.sh
	@mkdir -p $(BUILD) && touch $@

define configure
	@[ -f $(BUILD)/$(1)/build.ninja ] || cmake -S . -B $(BUILD)/$(1) $(CMAKE_COMMON) $(2)
endef

native: bootstrap
	$(call configure,native,-DCMAKE_BUILD_TYPE=RelWithDebInfo)
	cmake --build $(BUILD)/native -j $(JOBS)

asan: bootstrap
	$(call configure,asan,-DCMAKE_BUILD_TYPE=Debug -DLUMORA_SANITIZE=address$(,)undefined)
	cmake --build $(BUILD)/asan -j $(JOBS)

tsan: bootstrap
	$(call configure,tsan,-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMORA_SANITIZE=thread)
	cmake --build $(BUILD)/tsan -j $(JOBS) --target lumora_tests

win32: bootstrap
	$(call configure,win32,-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake)
	cmake --build $(BUILD)/win32 -j $(JOBS)

, := ,

test-asan: asan
	ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --test-dir $(BUILD)/asan -j $(JOBS) --output-on-failure --timeout 600

test-tsan: tsan
	TSAN_OPTIONS=halt_on_error=1 ctest --test-dir $(BUILD)/tsan -j $(JOBS) --output-on-failure --timeout 600

test-win32: win32
	xvfb-run -a ctest --test-dir $(BUILD)/win32 --output-on-failure --timeout 900

# Native suite under ASan+UBSan, the threaded tests under TSan, the Windows suite under Wine.
test: test-tsan test-win32 fuzz test-asan

# Translates samples/demo.hml with the lumora tool against the reference service.
run: bootstrap
	$(call configure,native,-DCMAKE_BUILD_TYPE=RelWithDebInfo)
	cmake --build $(BUILD)/native -j $(JOBS) --target lumora
	tools/run-demo.sh $(BUILD)/native

# libFuzzer (clang, ASan+UBSan): every parser of outside input, each checking a
# property. `make fuzz` (part of `make test`) replays the committed corpus and
# regression inputs, then runs a short search bounded by executions with a fixed
# seed, so a commit passes or fails the same way every time. `make fuzz-soak`
# explores every target for FUZZ_SOAK_SECONDS (not part of `make test`).
FUZZ_SOAK_SECONDS ?= 600
fuzz-build: bootstrap
	@[ -f $(BUILD)/fuzz/build.ninja ] || cmake -S fuzz -B $(BUILD)/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD)/fuzz -j $(JOBS)

fuzz: fuzz-build
	fuzz/run.sh ci $(BUILD)/fuzz

fuzz-soak: fuzz-build
	FUZZ_SOAK_SECONDS=$(FUZZ_SOAK_SECONDS) fuzz/run.sh soak $(BUILD)/fuzz

bench: native
	$(BUILD)/native/bin/lumora_bench

clean:
	rm -rf $(BUILD)
