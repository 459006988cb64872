#pragma once

// A file system on a medium that cannot be written (mounted read-only, or a
// folder the user may not write in): everything can be read, every change is
// refused with ReadOnlyFs, as the host refuses it with EROFS. The tests run as
// root too, whom permissions do not stop, so a read-only folder is made this way.

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/testing/forwarding_file_system.h"

namespace notionex::testing {

class ReadOnlyFileSystem : public ForwardingFileSystem {
  public:
    explicit ReadOnlyFileSystem(FileSystem& base) : ForwardingFileSystem(base) {}

    FsStatus open(const std::string& path, OpenMode mode, Access access,
                  std::unique_ptr<File>* out) override {
        return opened(path, mode, access, out, &FileSystem::open);
    }
    FsStatus open_no_follow(const std::string& path, OpenMode mode, Access access,
                            std::unique_ptr<File>* out) override {
        return opened(path, mode, access, out, &FileSystem::open_no_follow);
    }
    FsStatus open_any_kind(const std::string& path, OpenMode mode, Access access,
                           std::unique_ptr<File>* out) override {
        return opened(path, mode, access, out, &FileSystem::open_any_kind);
    }
    FsStatus remove(const std::string& path) override { return refused("remove " + path); }
    FsStatus rename(const std::string& from, const std::string&) override {
        return refused("rename " + from);
    }
    FsStatus replace(const std::string& from, const std::string&) override {
        return refused("replace " + from);
    }
    FsStatus create_directories(const std::string& path, FolderAccess = FolderAccess::Usual) override {
        return directory_exists(path) ? FsStatus::ok() : refused("mkdir " + path);
    }

  private:
    static FsStatus refused(const std::string& what) { return FsStatus::from_errno(EROFS, what); }

    // A file opened for reading: its reads pass, its changes are refused.
    class ReadOnlyFile : public File {
      public:
        explicit ReadOnlyFile(std::unique_ptr<File> base) : m_file(std::move(base)) {}
        FsStatus read_at(uint64_t offset, std::span<uint8_t> buf, size_t* got) override {
            return m_file->read_at(offset, buf, got);
        }
        FsStatus write_at(uint64_t, std::span<const uint8_t>) override { return refused("write"); }
        FsStatus size(uint64_t* out) override { return m_file->size(out); }
        FsStatus truncate(uint64_t) override { return refused("truncate"); }
        FsStatus sync() override { return m_file->sync(); }
        FsStatus lock(LockKind kind) override { return m_file->lock(kind); }
        FsStatus identity(FileIdentity* out) override { return m_file->identity(out); }
        FsStatus set_attributes(const FileAttributes&) override { return refused("chmod"); }
        FsStatus version(FileVersion* out) override { return m_file->version(out); }
        FsStatus set_changed_now() override { return refused("touch"); }
        FsStatus read_note(const std::string& name, std::vector<uint8_t>* out) override {
            return m_file->read_note(name, out);
        }
        FsStatus write_note(const std::string&, std::span<const uint8_t>) override {
            return refused("setxattr");
        }

      private:
        std::unique_ptr<File> m_file;
    };

    using OpenCall = FsStatus (FileSystem::*)(const std::string&, OpenMode, Access, std::unique_ptr<File>*);
    FsStatus opened(const std::string& path, OpenMode mode, Access access, std::unique_ptr<File>* out,
                    OpenCall call) {
        if (access != Access::ReadOnly || mode != OpenMode::OpenExisting)
            return refused("open " + path);
        std::unique_ptr<File> file;
        FsStatus st = (base().*call)(path, mode, access, &file);
        if (st.is_ok())
            *out = std::make_unique<ReadOnlyFile>(std::move(file));
        return st;
    }
};

}  // namespace notionex::testing
