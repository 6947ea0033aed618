// The one source of a target that only carries a precompiled header for others
// to share (cmake/quill.cmake).
