# Two commands set everything up on a fresh Debian 12 machine:
#   make run   installs what is missing, builds and starts the editor
#   make test  installs what is missing, builds with sanitizers and runs every test
# Installing needs root; once the packages are there both work as any user. Every tree is
# built with Ninja, one progress line a step.
JOBS ?= $(shell nproc)
RUN_DIR := build/run
TEST_DIR := build/test
BENCH_DIR := build/bench
PACKAGE_DIR := build/package
TSAN_DIR := build/tsan

# configure DIR OPTIONS...: a tree made earlier by another generator is made afresh, since
# CMake cannot change the generator of a tree.
define configure
	@if [ -f $(1)/CMakeCache.txt ] && ! grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' $(1)/CMakeCache.txt; then \
		echo "$(1): made with another generator; configuring it afresh for Ninja"; rm -rf $(1); \
	fi
	cmake -G Ninja -S . -B $(1) $(2)
endef

.PHONY: run test build-run build-test tsan bench package clean

run: build-run
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make run: 画面（ディスプレイ）がありません。デスクトップのセッションから実行するか DISPLAY を設定してください。"; \
		echo "make run: no display (DISPLAY and WAYLAND_DISPLAY are unset); run it from a desktop session."; \
		exit 1; \
	fi
	$(RUN_DIR)/app/velmora-label-editor

build-run:
	tools/install-deps.sh run
	$(call configure,$(RUN_DIR),-DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF)
	cmake --build $(RUN_DIR) -j $(JOBS)

build-test:
	tools/install-deps.sh test
	$(call configure,$(TEST_DIR),-DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=ON -DVELMORA_SANITIZE=ON)
	cmake --build $(TEST_DIR) -j $(JOBS)

test: build-test
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

# The batch and sheet suites again with ThreadSanitizer: the CSV reader thread and the workers
# meet at a queue, condition variables and a fallback path. Only those suites' programs are built.
tsan:
	tools/install-deps.sh test
	$(call configure,$(TSAN_DIR),-DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=ON -DVELMORA_TSAN=ON \
		-DVELMORA_BUILD_BENCH=OFF)
	cmake --build $(TSAN_DIR) -j $(JOBS) --target velmora-label tst_cli tst_batch tst_outputs tst_sheets
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/support/tsan.supp halt_on_error=1 die_after_fork=0" \
		ctest --test-dir $(TSAN_DIR) --output-on-failure -j $(JOBS) -R '^(cli|batch|outputs|sheets)$$'

bench:
	tools/install-deps.sh test
	$(call configure,$(BENCH_DIR),-DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF)
	cmake --build $(BENCH_DIR) -j $(JOBS)
	bench/run-all.sh $(BENCH_DIR)

# The package's programs compile in paths under their prefix, so the tree is made for /usr.
package:
	tools/install-deps.sh test
	$(call configure,$(PACKAGE_DIR),-DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
		-DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF)
	cmake --build $(PACKAGE_DIR) -j $(JOBS)
	cd $(PACKAGE_DIR) && cpack -G DEB

clean:
	rm -rf build
