2
1
pipe.pay
1
