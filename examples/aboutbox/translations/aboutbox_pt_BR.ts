<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR">
<context>
    <name>AboutWindow</name>
    <message>
        <source>Product page</source>
        <translation>Página do produto</translation>
    </message>
    <message>
        <source>Buy</source>
        <translation>Comprar</translation>
    </message>
    <message>
        <source>Your account</source>
        <translation>Sua conta</translation>
    </message>
    <message>
        <source>Find your registration</source>
        <translation>Encontrar seu registro</translation>
    </message>
    <message>
        <source>Order questions</source>
        <translation>Dúvidas sobre pedidos</translation>
    </message>
    <message>
        <source>User guide</source>
        <translation>Guia do usuário</translation>
    </message>
    <message>
        <source>Online help</source>
        <translation>Ajuda online</translation>
    </message>
    <message>
        <source>Contact support</source>
        <translation>Fale com o suporte</translation>
    </message>
    <message>
        <source>Terms of service</source>
        <translation>Termos de serviço</translation>
    </message>
    <message>
        <source>Privacy policy</source>
        <translation>Política de privacidade</translation>
    </message>
    <message>
        <source>Main pid:</source>
        <translation>PID principal:</translation>
    </message>
    <message>
        <source>Pid:</source>
        <translation>PID:</translation>
    </message>
    <message>
        <source>Channel:</source>
        <translation>Canal:</translation>
    </message>
    <message>
        <source>Agent information:</source>
        <translation>Informações do agente:</translation>
    </message>
    <message>
        <source>Plug-in version:</source>
        <translation>Versão do plug-in:</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(nenhum)</translation>
    </message>
    <message>
        <source>About %1</source>
        <translation>Sobre %1</translation>
    </message>
    <message>
        <source>&amp;Language:</source>
        <translation>&amp;Idioma:</translation>
    </message>
    <message>
        <source>The plug-in offers no language</source>
        <translation>O plug-in não oferece nenhum idioma</translation>
    </message>
    <message>
        <source>Version %1</source>
        <translation>Versão %1</translation>
    </message>
    <message>
        <source>The product has no web pages in this language.</source>
        <translation>O produto não tem páginas da web neste idioma.</translation>
    </message>
    <message>
        <source>&amp;About</source>
        <translation>&amp;Sobre</translation>
    </message>
    <message>
        <source>For &amp;developers</source>
        <translation>Para &amp;desenvolvedores</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>yes</source>
        <translation>sim</translation>
    </message>
    <message>
        <source>no</source>
        <translation>não</translation>
    </message>
</context>
</TS>
