/*
 * Defines the page type constants, each from a four-character code. With constinit they are
 * initialized before any dynamic initialization, so static objects elsewhere can use them whatever
 * the order of the source files.
 */
#include "vazava/pager/PageType.h"

constinit const PageType PageType::Null("NULL");
constinit const PageType PageType::FreePageList("FREE");
constinit const PageType PageType::Timeline("TIML");
constinit const PageType PageType::RecordingTable("RTBL");
constinit const PageType PageType::Media("MDEA");
constinit const PageType PageType::Event("EVNT");
constinit const PageType PageType::PreEvent("PEVT");
constinit const PageType PageType::Video("VIDE");
constinit const PageType PageType::Audio("AUDI");
constinit const PageType PageType::TextIn("TEXT");
// The trailing space is part of the code and must stay.
constinit const PageType PageType::Log("LOG ");
constinit const PageType PageType::Journal("JNAL");
constinit const PageType PageType::Info("INFO");
constinit const PageType PageType::Bad("BAD");
constinit const PageType PageType::Data("DATA");
constinit const PageType PageType::DataIndex("DIDX");
