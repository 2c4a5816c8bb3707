<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>AboutWindow</name>
    <message>
        <source>Product page</source>
        <translation>製品ページ</translation>
    </message>
    <message>
        <source>Buy</source>
        <translation>購入</translation>
    </message>
    <message>
        <source>Your account</source>
        <translation>アカウント</translation>
    </message>
    <message>
        <source>Find your registration</source>
        <translation>登録情報の確認</translation>
    </message>
    <message>
        <source>Order questions</source>
        <translation>ご注文に関する質問</translation>
    </message>
    <message>
        <source>User guide</source>
        <translation>ユーザーガイド</translation>
    </message>
    <message>
        <source>Online help</source>
        <translation>オンラインヘルプ</translation>
    </message>
    <message>
        <source>Contact support</source>
        <translation>サポートへのお問い合わせ</translation>
    </message>
    <message>
        <source>Terms of service</source>
        <translation>利用規約</translation>
    </message>
    <message>
        <source>Privacy policy</source>
        <translation>プライバシーポリシー</translation>
    </message>
    <message>
        <source>Main pid:</source>
        <translation>メイン PID：</translation>
    </message>
    <message>
        <source>Pid:</source>
        <translation>PID：</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>チャネル：</translation>
    </message>
    <message>
        <source>Agent information:</source>
        <translation>エージェント情報：</translation>
    </message>
    <message>
        <source>Plug-in version:</source>
        <translation>プラグインのバージョン：</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(なし)</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>%1 について</translation>
    </message>
    <message>
        <source>&amp;Language:</source>
        <translation>言語(&amp;L)：</translation>
    </message>
    <message>
        <source>The plug-in offers no language</source>
        <translation>プラグインが提供する言語はありません</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>バージョン %1</translation>
    </message>
    <message>
        <source>The product has no web pages in this language.</source>
        <translation>この言語の製品ウェブページはありません。</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>概要(&amp;A)</translation>
    </message>
    <message>
        <source>For &amp;developers</source>
        <translation>開発者向け(&amp;D)</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>開く</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>はい</translation>
    </message>
    <message>
        <source>no</source>
        <translation>いいえ</translation>
    </message>
</context>
</TS>
