#pragma once
// Test support: host files whose writes stop half-way and fail, like a full
// disk, so that a save can be shown to leave the previous file whole.

#include <memory>

#include "platform/sys/file_system.h"

class HalfWritingFileSystem : public HostFileSystem {
 public:
  class Writer : public WriteFile {
   public:
    explicit Writer(std::unique_ptr<WriteFile> inner) : inner_(std::move(inner)) {}
    bool Write(const void* data, int64_t n) override {
      inner_->Write(data, n / 2);
      failed_ = true;
      return false;
    }
    bool Commit() override { return !failed_ && inner_->Commit(); }

   private:
    std::unique_ptr<WriteFile> inner_;
    bool failed_ = false;
  };

  std::unique_ptr<WriteFile> OpenReplace(std::u16string_view path) override {
    auto inner = HostFileSystem::OpenReplace(path);
    if (!inner) return nullptr;
    return std::make_unique<Writer>(std::move(inner));
  }
};
