# Two commands set everything up on a fresh Debian 12 machine:
#   make run   installs what is missing, builds and starts the editor
#   make test  installs what is missing, builds with sanitizers and runs every test
JOBS ?= $(shell nproc)
RUN_DIR := build/run
TEST_DIR := build/test
BENCH_DIR := build/bench

.PHONY: run test build-run build-test bench package clean

run: build-run
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "make run: 画面（ディスプレイ）がありません。デスクトップのセッションから実行するか DISPLAY を設定してください。"; \
		echo "make run: no display (DISPLAY and WAYLAND_DISPLAY are unset); run it from a desktop session."; \
		exit 1; \
	fi
	$(RUN_DIR)/app/velmora-label-editor

build-run:
	tools/install-deps.sh run
	cmake -S . -B $(RUN_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF
	cmake --build $(RUN_DIR) -j $(JOBS)

build-test:
	tools/install-deps.sh test
	cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=ON -DVELMORA_SANITIZE=ON
	cmake --build $(TEST_DIR) -j $(JOBS)

test: build-test
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

bench:
	tools/install-deps.sh test
	cmake -S . -B $(BENCH_DIR) -DCMAKE_BUILD_TYPE=Release -DVELMORA_BUILD_TESTS=OFF
	cmake --build $(BENCH_DIR) -j $(JOBS)
	bench/run-all.sh $(BENCH_DIR)

package:
	tools/install-deps.sh test
	cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release \
		-DVELMORA_BUILD_TESTS=OFF -DVELMORA_BUILD_BENCH=OFF
	cmake --build build/package -j $(JOBS)
	cd build/package && cpack -G DEB

clean:
	rm -rf build
