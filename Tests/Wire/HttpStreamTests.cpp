#include "Http/HttpStream.h"
#include "Http/WebAddress.h"
#include "Support/Peer/ScriptedPeer.h"

#include <dlfcn.h>
#include <netdb.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <string>

using namespace Velmora;

namespace
{
	/** Names that end so are looked up until the test program ends. */
	constexpr std::string_view HangingName = ".hangs.invalid";

	struct FKeepingReader : IHttpReader
	{
		virtual void OnHead(const FHttpHead& InHead) override { Head = InHead; }
		virtual EFlow OnBytes(std::string_view Bytes) override
		{
			Body += Bytes;
			Arrived.notify_all();
			return Flow;
		}
		FHttpHead Head;
		std::string Body;
		EFlow Flow = EFlow::More;
		std::condition_variable Arrived;
	};

	struct FExchange
	{
		FHttpReply Reply;
		FKeepingReader Reader;
	};

	void RunOn(FHttpStream& Stream, const FHttpRequest& Request, FExchange& Out)
	{
		Out.Reply = Stream.Run(Request, Out.Reader);
	}

	double SecondsSince(std::chrono::steady_clock::time_point Start)
	{
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
	}

	/** A peer that reads a request and does this with the connection. */
	FScriptedPeer::FScript Once(std::function<void(FPeerConnection&)> Serve)
	{
		return [Serve = std::move(Serve)](FPeerConnection& Connection)
		{
			FPeerConnection::FRequest Request;
			Connection.ReadRequest(Request);
			Serve(Connection);
		};
	}

	/** A peer that sends this and then pieces until the other end has had enough. */
	FScriptedPeer::FScript Flood(std::string Head, std::string Piece, int PauseMilliseconds = 0)
	{
		return Once(
			[=](FPeerConnection& Connection)
			{
				for (bool bGoesOn = Connection.Send(Head); bGoesOn; bGoesOn = Connection.Send(Piece))
				{
					std::this_thread::sleep_for(std::chrono::milliseconds(PauseMilliseconds));
				}
			});
	}

	/** How an exchange with these limits ends when the peer does this. */
	EHttpEnd EndWith(FScriptedPeer::FScript Script, const FHttpLimits& Limits = FHttpLimits())
	{
		FScriptedPeer Peer(std::move(Script));
		FHttpStream Stream;
		FHttpRequest Request;
		Request.Url = Peer.GetUrl();
		Request.Limits = Limits;
		FExchange Exchange;
		RunOn(Stream, Request, Exchange);
		return Exchange.Reply.End;
	}
}

// Stands before the system's own in this program, so that a name server that never answers can be had.
extern "C" int getaddrinfo(const char* Name, const char* Service, const addrinfo* Hints, addrinfo** Result)
{
	if (Name && std::string_view(Name).ends_with(HangingName))
	{
		std::this_thread::sleep_for(std::chrono::seconds(60));
		return EAI_AGAIN;
	}
	using FFunction = int (*)(const char*, const char*, const addrinfo*, addrinfo**);
	static const FFunction Real = reinterpret_cast<FFunction>(dlsym(RTLD_NEXT, "getaddrinfo"));
	return Real(Name, Service, Hints, Result);
}

TEST(WebAddress, AddressesAndWhatIsNone)
{
	// The address has an asterisk for this machine, and is empty for what is none.
	const std::pair<const char*, const char*> Cases[] = {
		{ "http://127.0.0.1:8080/v1", "http://127.0.0.1:8080/v1*" },
		{ "http://localhost:80/", "http://localhost*" },
		{ "https://API.Example.org:443/v1/", "https://api.example.org/v1" },
		{ "https://[::1]:8443/x", "https://[::1]:8443/x*" },
		{ "http://127.example.org", "http://127.example.org" },
		{ "http://127.0.example.org", "http://127.0.example.org" },
		{ "http://localhost.example.org", "http://localhost.example.org" },
		{ "http://1270.0.0.1", "http://1270.0.0.1" },
		{ "127.0.0.1:8080", "" },
		{ "ftp://127.0.0.1", "" },
		{ "file:///etc/passwd", "" },
		{ "http://user:secret@127.0.0.1", "" },
		{ "http://secret@127.0.0.1", "" },
		{ "http://127.0.0.1/v1?key=secret", "" },
		{ "http://127.0.0.1/v1#x", "" },
		{ "http://a b", "" },
		{ "http://a\r\nHost: b", "" },
		{ "http://", "" },
		{ "", "" },
	};
	for (const auto& [Text, Expected] : Cases)
	{
		FWebAddress Address;
		std::string Problem;
		const bool bIsAddress = FWebAddress::Parse(Text, Address, Problem);
		EXPECT_EQ(bIsAddress ? Address.ToString() + (Address.IsLoopback() ? "*" : "") : "", Expected) << Text;
		EXPECT_EQ(Problem.empty(), bIsAddress) << Text;
		EXPECT_EQ(Problem.find("secret"), std::string::npos);
	}
}

TEST(HttpStream, AnAnswerComesAsItIsAndItsConnectionIsKept)
{
	FPeerConnection::FRequest Seen;
	FScriptedPeer Peer(FScriptedPeer::AnswerEach(
		[&Seen](const FPeerConnection::FRequest& Request, int Number)
		{
			Seen = Request;
			return PeerText::Answer("200 OK", "text/plain", "answer " + std::to_string(Number));
		}));
	FHttpStream Stream;
	for (int Number = 0; Number < 3; ++Number)
	{
		FHttpRequest Request;
		Request.Url = Peer.GetUrl() + "/x";
		Request.Headers = { "X-Test: 1" };
		Request.Body = std::string(3000, 'b');
		FExchange Exchange;
		RunOn(Stream, Request, Exchange);
		EXPECT_EQ(Exchange.Reply.End, EHttpEnd::Complete);
		EXPECT_EQ(Exchange.Reader.Head.Status, 200);
		EXPECT_EQ(Exchange.Reader.Body, "answer " + std::to_string(Number));
	}
	EXPECT_EQ(Peer.GetConnectionCount(), 1);
	EXPECT_EQ(Seen.Method + ' ' + Seen.Path, "POST /v1/x");
	EXPECT_EQ(Seen.Body.size(), 3000u);
	EXPECT_NE(Seen.Head.find("X-Test: 1\r\n"), std::string::npos);
	EXPECT_EQ(Seen.Head.find("Expect:"), std::string::npos) << "nobody waits for a second word of the server";
	EXPECT_EQ(Seen.Head.find("Accept-Encoding:"), std::string::npos) << "compressed data is not asked for";
}

TEST(HttpStream, ServersThatMisbehaveEndInOrder)
{
	const auto Say = [](std::string Text) { return FScriptedPeer::SendOnce(std::move(Text)); };
	const std::string Head = "HTTP/1.1 200 OK\r\n";
	EXPECT_EQ(EndWith([](FPeerConnection&) {}), EHttpEnd::CutShort) << "gone before the request";
	EXPECT_EQ(EndWith(Say("")), EHttpEnd::CutShort) << "gone without a word";
	EXPECT_EQ(EndWith(Say(Head + "Content-Length: 100\r\n\r\nshort")), EHttpEnd::CutShort) << "a length that is a lie";
	EXPECT_EQ(EndWith(Say(Head + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n")), EHttpEnd::CutShort) << "chunks without an end";
	EXPECT_NE(EndWith(Say(Head + "Transfer-Encoding: chunked\r\n\r\nzzz\r\n")), EHttpEnd::Complete) << "chunks that are none";
	EXPECT_EQ(EndWith(Say(Head + "Content-Encoding: gzip\r\n\r\n\x1f\x8b")), EHttpEnd::Compressed);
	EXPECT_EQ(EndWith(Say("SSH-2.0-OpenSSH\r\n")), EHttpEnd::Failed) << "another protocol";
	EXPECT_EQ(EndWith(Say(Head + std::string(400000, 'h') + "\r\n\r\n")), EHttpEnd::Failed) << "a head without an end";
	EXPECT_EQ(EndWith(Once(
				  [&Head](FPeerConnection& Connection)
				  {
					  Connection.Send(Head + "Content-Length: 100\r\n\r\nhalf");
					  Connection.Reset();
				  })),
		EHttpEnd::CutShort)
		<< "reset in the middle";

	FHttpLimits Small;
	Small.MaxBodyBytes = 1000;
	EXPECT_EQ(EndWith(Flood(Head + "\r\n", std::string(10000, 'x')), Small), EHttpEnd::TooLarge) << "a body without an end";
	Small.MaxHeaderBytes = 1000;
	std::string Many;
	for (int Line = 0; Line < 200; ++Line)
	{
		Many += "X-Line: " + std::to_string(Line) + "\r\n";
	}
	EXPECT_EQ(EndWith(Say(Head + Many + "\r\n"), Small), EHttpEnd::TooLarge) << "too many headers";
}

TEST(HttpStream, EachLimitOfTimeIsKept)
{
	const auto HoldAfter = [](std::string Text) { return FScriptedPeer::SendOnce(std::move(Text), true); };
	FHttpLimits Short;
	Short.FirstByteSeconds = 0.05;
	EXPECT_EQ(EndWith(HoldAfter(""), Short), EHttpEnd::FirstByteTimeout);
	Short = FHttpLimits();
	Short.SilenceSeconds = 0.05;
	EXPECT_EQ(EndWith(HoldAfter("HTTP/1.1 200 OK\r\n\r\nbegin"), Short), EHttpEnd::Silence);
	EXPECT_EQ(EndWith(HoldAfter("HTTP/1.1 200 OK\r\n"), Short), EHttpEnd::Silence) << "half a head";
	Short = FHttpLimits();
	Short.TotalSeconds = 0.1;
	EXPECT_EQ(EndWith(Flood("HTTP/1.1 200 OK\r\n\r\n", ": still here\n", 5), Short), EHttpEnd::TotalTimeout) << "a drip without an end";
}

TEST(HttpStream, CancelClosesTheConnectionInEveryState)
{
	struct FCase
	{
		const char* Why;
		bool bReadsRequest;
		std::string Text;
	};
	const FCase Cases[] = {
		{ "before the request is taken", false, "" },
		{ "before the first byte", true, "" },
		{ "in the head", true, "HTTP/1.1 200 OK\r\nX-A:" },
		{ "in the body", true, "HTTP/1.1 200 OK\r\n\r\ndata: {" },
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Why);
		std::promise<void> IsThere;
		std::promise<std::chrono::steady_clock::time_point> IsClosed;
		FScriptedPeer Peer(
			[&](FPeerConnection& Connection)
			{
				FPeerConnection::FRequest Request;
				if (Case.bReadsRequest)
				{
					Connection.ReadRequest(Request);
				}
				Connection.Send(Case.Text);
				IsThere.set_value();
				Connection.WaitForClose();
				IsClosed.set_value(std::chrono::steady_clock::now());
			});
		FHttpStream Stream;
		FHttpRequest Request;
		Request.Url = Peer.GetUrl();
		Request.Body = "{}";
		FExchange Exchange;
		std::thread Worker([&] { RunOn(Stream, Request, Exchange); });
		IsThere.get_future().wait();
		const auto Start = std::chrono::steady_clock::now();
		Stream.Cancel();
		const double Seconds = std::chrono::duration<double>(IsClosed.get_future().get() - Start).count();
		Worker.join();
		EXPECT_EQ(Exchange.Reply.End, EHttpEnd::Cancelled);
		EXPECT_LT(Seconds, 2.0);
		RecordProperty("MicrosecondsToClose", static_cast<int>(Seconds * 1e6));
		RunOn(Stream, Request, Exchange);
		EXPECT_EQ(Exchange.Reply.End, EHttpEnd::Cancelled) << "what is cancelled begins nothing more";
		EXPECT_EQ(Peer.GetConnectionCount(), 1);
	}
}

TEST(HttpStream, ANameServerThatHangsKeepsNobody)
{
	FHttpStream Stream;
	FHttpRequest Request;
	Request.Url = "http://model" + std::string(HangingName) + "/v1";
	FExchange Exchange;
	const auto Start = std::chrono::steady_clock::now();
	std::thread Worker([&] { RunOn(Stream, Request, Exchange); });
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	Stream.Cancel();
	Worker.join();
	EXPECT_EQ(Exchange.Reply.End, EHttpEnd::Cancelled);
	FHttpStream Other;
	Request.Limits.ConnectSeconds = 0.1;
	RunOn(Other, Request, Exchange);
	EXPECT_EQ(Exchange.Reply.End, EHttpEnd::NotConnected) << "looking up a name is a part of connecting";
	EXPECT_LT(SecondsSince(Start), 20.0);
}

TEST(HttpStream, WhatMustNotBeSentIsNotSent)
{
	int RequestCount = 0;
	FScriptedPeer Peer(FScriptedPeer::AnswerEach(
		[&RequestCount](const FPeerConnection::FRequest&, int)
		{
			++RequestCount;
			return std::string("HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:1/stolen\r\nContent-Length: 0\r\n\r\n");
		}));
	FHttpStream Stream;
	FHttpRequest Request;
	Request.Url = Peer.GetUrl();
	FExchange Exchange;
	RunOn(Stream, Request, Exchange);
	EXPECT_EQ(Exchange.Reply.End, EHttpEnd::Complete);
	EXPECT_EQ(Exchange.Reader.Head.Status, 302);
	EXPECT_EQ(Exchange.Reader.Head.Location, "http://127.0.0.1:1/stolen");
	EXPECT_EQ(RequestCount, 1) << "a redirect is not followed";

	Request.Headers = { "Authorization: Bearer a\r\nHost: b" };
	RunOn(Stream, Request, Exchange);
	EXPECT_EQ(Exchange.Reply.End, EHttpEnd::BadRequest);
	Request.Headers.clear();
	Request.CaFile = "/no/such/file";
	Request.Url = "https://127.0.0.1:" + std::to_string(Peer.GetPort());
	RunOn(Stream, Request, Exchange);
	EXPECT_EQ(Exchange.Reply.End, EHttpEnd::BadRequest);
	Request.Url = "file:///etc/hostname";
	RunOn(Stream, Request, Exchange);
	EXPECT_EQ(Exchange.Reply.End, EHttpEnd::BadRequest);
	EXPECT_EQ(RequestCount, 1);
}

TEST(HttpStream, NoProxyStandsBetweenUsAndThisMachine)
{
	FScriptedPeer Peer(FScriptedPeer::AnswerEach([](const FPeerConnection::FRequest& Request, int)
		{ return PeerText::Answer("200 OK", "text/plain", Request.Method + ' ' + Request.Path); }));
	FScriptedPeer Proxy(FScriptedPeer::AnswerEach(
		[](const FPeerConnection::FRequest& Request, int) { return PeerText::Answer("200 OK", "text/plain", "proxy " + Request.Path); }));
	const std::string ProxyUrl = "http://127.0.0.1:" + std::to_string(Proxy.GetPort());
	setenv("http_proxy", ProxyUrl.c_str(), 1);
	FHttpStream Stream;
	FHttpRequest Request;
	Request.Url = Peer.GetUrl();
	FExchange Direct;
	RunOn(Stream, Request, Direct);
	EXPECT_EQ(Direct.Reader.Body, "GET /v1") << "whatever the environment says";
	Request.Proxy = ProxyUrl;
	FExchange AlsoDirect;
	RunOn(Stream, Request, AlsoDirect);
	EXPECT_EQ(AlsoDirect.Reader.Body, "GET /v1") << "whatever the connection says";
	Request.Url = "http://model.invalid/v1";
	FExchange ByConnection;
	RunOn(Stream, Request, ByConnection);
	EXPECT_EQ(ByConnection.Reader.Body, "proxy http://model.invalid/v1");
	Request.Proxy.clear();
	FExchange ByEnvironment;
	RunOn(Stream, Request, ByEnvironment);
	EXPECT_EQ(ByEnvironment.Reader.Body, "proxy http://model.invalid/v1");
	unsetenv("http_proxy");
}

TEST(HttpStream, WhatStandsBeforeTheServerIsNotTakenForIt)
{
	// 1. "Early" answers are no byte of the model's, which has the whole time for its first one.
	FHttpLimits Limits;
	Limits.SilenceSeconds = 0.02;
	EXPECT_EQ(EndWith(Once(
						  [](FPeerConnection& Connection)
						  {
							  Connection.Send("HTTP/1.1 103 Early Hints\r\nLink: </x>\r\n\r\n");
							  std::this_thread::sleep_for(std::chrono::milliseconds(200));
							  Connection.Send("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
						  }),
				  Limits),
		EHttpEnd::Complete);

	// 2. A proxy that lets nobody through, and one that does.
	FScriptedPeer Proxy(FScriptedPeer::AnswerEach([](const FPeerConnection::FRequest&, int)
		{ return std::string("HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\nConnection: close\r\n\r\n"); }));
	FHttpStream Stream;
	FHttpRequest Request;
	Request.Url = "https://model.invalid/v1";
	Request.Proxy = "http://127.0.0.1:" + std::to_string(Proxy.GetPort());
	FExchange Exchange;
	RunOn(Stream, Request, Exchange);
	EXPECT_EQ(Exchange.Reply.End, EHttpEnd::NotConnected);
	EXPECT_EQ(Exchange.Reply.Detail, "the proxy refuses with status 407");
	FScriptedPeer Slow(FScriptedPeer::SendOnce("HTTP/1.1 200 Connection established\r\n\r\n", true));
	Request.Proxy = "http://127.0.0.1:" + std::to_string(Slow.GetPort());
	Request.Limits.SilenceSeconds = 0.02;
	Request.Limits.FirstByteSeconds = 0.2;
	Request.Limits.ConnectSeconds = 0.2;
	RunOn(Stream, Request, Exchange);
	EXPECT_NE(Exchange.Reply.End, EHttpEnd::Silence) << "what the proxy says is no answer";

	// 3. A server without encryption that is asked with it.
	FScriptedPeer Plain(
		[](FPeerConnection& Connection)
		{
			Connection.Send("HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n");
			Connection.WaitForClose();
		});
	FHttpRequest Wrong;
	Wrong.Url = "https://127.0.0.1:" + std::to_string(Plain.GetPort());
	RunOn(Stream, Wrong, Exchange);
	EXPECT_EQ(Exchange.Reply.End, EHttpEnd::Failed);
	EXPECT_NE(Exchange.Reply.Detail.find("http:// instead of https://"), std::string::npos) << Exchange.Reply.Detail;
}

TEST(HttpStream, AConnectionThatTheServerHasDroppedMeanwhileIsMadeAnew)
{
	std::atomic<int> RequestCount = 0;
	FScriptedPeer Peer(
		[&RequestCount](FPeerConnection& Connection)
		{
			FPeerConnection::FRequest Request;
			Connection.ReadRequest(Request);
			++RequestCount;
			Connection.Send(PeerText::Answer("200 OK", "text/plain", "ok"));
			// Kept for the next request, and gone without a word when that comes.
			Connection.ReadRequest(Request);
		});
	FHttpStream Stream;
	FHttpRequest Request;
	Request.Url = Peer.GetUrl();
	Request.Body = "{}";
	for (int Number = 1; Number <= 2; ++Number)
	{
		FExchange Exchange;
		RunOn(Stream, Request, Exchange);
		EXPECT_EQ(Exchange.Reply.End, EHttpEnd::Complete) << Exchange.Reply.Detail;
		EXPECT_EQ(Exchange.Reader.Body, "ok");
		EXPECT_EQ(RequestCount, Number);
	}
}

TEST(HttpStream, WhoHasEnoughWaitsForNoEnd)
{
	FScriptedPeer Peer(FScriptedPeer::SendOnce(PeerText::StreamHead() + "data: [DONE]\n\n", true));
	FHttpStream Stream;
	FHttpRequest Request;
	Request.Url = Peer.GetUrl();
	FExchange Exchange;
	Exchange.Reader.Flow = IHttpReader::EFlow::Enough;
	const auto Start = std::chrono::steady_clock::now();
	RunOn(Stream, Request, Exchange);
	EXPECT_EQ(Exchange.Reply.End, EHttpEnd::Complete);
	EXPECT_LT(SecondsSince(Start), 5.0);
	Exchange.Reader.Flow = IHttpReader::EFlow::Stop;
	RunOn(Stream, Request, Exchange);
	EXPECT_EQ(Exchange.Reply.End, EHttpEnd::Stopped);
}
