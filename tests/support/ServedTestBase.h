// A knowledge base of a test's own, compiled with the build's install tree
// and served by one chat service for a whole test suite (the analyser is
// slow to start, and a service takes it down with it).
#pragma once

#include "analysis/CodeConverter.h"
#include "dialogue/ChatService.h"
#include "tests/support/InstallTree.h"
#include "tests/support/KnowledgeSamples.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quibo::test {

class ServedTestBase {
public:
    // `source` is the base's readable source (UTF-8), compiled into `name`
    // in a folder of its own; `reset` as the service takes it.
    ServedTestBase(const std::string& source, const std::string& name, const char* reset = "")
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        m_service = std::make_unique<ChatService>("", 10, "", rcPathIn(m_tree.root()), reset, "", 1);
        m_file = m_folder.path(name);
        m_compiled = compileToFile(source, m_file);
        testing::internal::GetCapturedStdout();
        testing::internal::GetCapturedStderr();
    }

    // The service started and the base compiled.
    bool ready() const { return m_service->status() == 0 && m_compiled; }
    ChatService& service() { return *m_service; }
    const std::string& file() const { return m_file; }
    // A key for a conversation of its own, never given before.
    std::string newKey(const std::string& kind) { return kind + std::to_string(++m_keys) + ":;" + m_file; }

    // The reply text (up to its extension values) to a question (UTF-8)
    // asked first in a conversation of its own.
    std::string firstReply(const char8_t* question)
    {
        const std::string key = newKey("first");
        testing::internal::CaptureStdout();
        const bool opened = m_service->openConversation(key, m_file) != nullptr;
        const std::string reply = m_service->getReply(key, m_file, toEuc(question), "", false);
        m_service->closeConversation(key);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(opened);
        return reply.substr(0, reply.find(';'));
    }

    static std::string toEuc(const char8_t* text)
    {
        return CodeConverter(reinterpret_cast<const char*>(text)).convert(CodeConverter::EUC, CodeConverter::UTF8);
    }

private:
    BuildInstallTree m_tree;
    TempFolder m_folder;
    std::string m_file;
    bool m_compiled = false;
    int m_keys = 0;
    std::unique_ptr<ChatService> m_service;  // ends first, before the tree it reads
};

}  // namespace quibo::test
