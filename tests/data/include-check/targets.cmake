# Two layers for the include check's own test: render links core, not back.
set(TANGLET_TARGETS "tanglet_core;tanglet_render")
set(TANGLET_DIR_tanglet_core "engine/core")
set(TANGLET_DEPS_tanglet_core "")
set(TANGLET_DIR_tanglet_render "engine/render")
set(TANGLET_DEPS_tanglet_render "tanglet_core")
