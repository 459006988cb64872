/*
 * Passes file system calls unchanged to a base object held by reference, as a starting point for
 * wrappers that override some of them. Files come straight from the base, so reads and writes on
 * an open file do not pass through the wrapper.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/file_system.h"

namespace notionex {

// A file system that hands every call on to another: a wrapper that changes a
// few calls (counts them, refuses them) overrides those and inherits the rest.
class ForwardingFileSystem : public FileSystem {
  public:
    // The base is not owned and must outlive this object.
    explicit ForwardingFileSystem(FileSystem& base) : m_base(base) {}

    FsStatus open(const std::string& path, OpenMode mode, Access access,
                  std::unique_ptr<File>* out) override {
        return m_base.open(path, mode, access, out);
    }
    // The three open calls are forwarded separately, so a wrapper that means to catch every open
    // must override all three.
    FsStatus open_no_follow(const std::string& path, OpenMode mode, Access access,
                            std::unique_ptr<File>* out) override {
        return m_base.open_no_follow(path, mode, access, out);
    }
    FsStatus open_any_kind(const std::string& path, OpenMode mode, Access access,
                           std::unique_ptr<File>* out) override {
        return m_base.open_any_kind(path, mode, access, out);
    }
    FsStatus remove(const std::string& path) override { return m_base.remove(path); }
    // Goes to the base's rename directly. If the base carries that out through its own replace, an
    // override of replace in the wrapper does not see it.
    FsStatus rename(const std::string& from, const std::string& to) override {
        return m_base.rename(from, to);
    }
    FsStatus replace(const std::string& from, const std::string& to) override {
        return m_base.replace(from, to);
    }
    FsStatus sync_directory(const std::string& dir) override { return m_base.sync_directory(dir); }
    bool file_exists(const std::string& path) override { return m_base.file_exists(path); }
    bool directory_exists(const std::string& path) override { return m_base.directory_exists(path); }
    FsStatus create_directories(const std::string& path, FolderAccess access = FolderAccess::Usual) override {
        return m_base.create_directories(path, access);
    }
    FsStatus list_directory(const std::string& path, std::vector<DirEntry>* out) override {
        return m_base.list_directory(path, out);
    }
    FsStatus identity(const std::string& path, FileIdentity* out) override {
        return m_base.identity(path, out);
    }
    FsStatus attributes(const std::string& path, FileAttributes* out) override {
        return m_base.attributes(path, out);
    }
    FsStatus name_kind(const std::string& path, NameKind* out) override {
        return m_base.name_kind(path, out);
    }
    FsStatus resolve_links(const std::string& path, std::string* out) override {
        return m_base.resolve_links(path, out);
    }

  protected:
    // Lets a derived wrapper reach the base from its overrides, for instance to carry on with a
    // call after counting it.
    FileSystem& base() { return m_base; }

  private:
    FileSystem& m_base;
};

}  // namespace notionex
